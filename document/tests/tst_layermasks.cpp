// Layer masks: creating, replacing, moving and switching them.

#include "DocumentFixture.h"
#include "TestAdjustment.h"

namespace
{
using Image = KLDocumentInterface::Image;
} // namespace

// Runs masks through their life on raster and adjustment layers. Each slot makes a fresh document,
// and signal spies record what it announces, so a call is judged by its result, by the values read
// back and by the signals. Where an adjustment layer is inserted at index 1, the raster layer made
// before it becomes layer 2.
class TestLayerMasks : public QObject
{
    Q_OBJECT

private slots:
    void createAndRemove()
    {
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(40, 40));
        document->AddLayer(QStringLiteral("A"), Image(10, 10), QPoint(10, 20), 0, 1.0, 1);
        document->CreateAdjustmentLayer(QStringLiteral("Tone"), 1, &adjustment);
        QSignalSpy created(document, &KLDocumentInterface::LayerMaskCreated);
        const Image mask = DocumentFixture::Filled(QSize(8, 8), 0x80000000u);
        // The composite at 0 takes no mask, and 3 is the first index past the two layers; neither
        // attempt sends a signal.
        QVERIFY(!document->CreateMask(0, mask, true));
        QVERIFY(!document->CreateMask(3, mask, true));
        QCOMPARE(created.count(), 0);
        QVERIFY(document->CreateMask(2, mask, false));
        QCOMPARE(created.takeFirst(), QList<QVariant>({2u, false}));
        // A new mask starts at its layer's corner, (10, 20), and keeps its own size of 8 by 8, not
        // the layer's 10 by 10.
        QCOMPARE(document->GetMaskOffset(2u), QRect(10, 20, 8, 8));
        QVERIFY(document->HasMask(2));
        QVERIFY(document->GetMaskEnabled(2));
        // Preset to the opposite of the expected value, so the check fails if the call leaves it
        // untouched.
        bool maskType = true;
        QVERIFY(document->GetMaskType(2, maskType));
        QVERIFY(!maskType);

        QVERIFY(document->CreateMask(1, mask, true));
        QCOMPARE(document->GetMaskOffset(1u), QRect(0, 0, 8, 8));
        QString session;
        document->GetAdjustmentUID(1, session);
        // The adjustment's session holds a pointer to the document's own mask image, not to a
        // copy. Removing the mask must therefore clear it, as checked further down, or it would
        // dangle.
        QCOMPARE(adjustment.sessions.value(session).mask, document->GetMaskImage(1));

        QVERIFY(document->RemoveMask(2));
        QVERIFY(!document->HasMask(2));
        // A layer without a mask still reports its mask as enabled, so HasMask is the call that
        // tells whether there is one.
        QVERIFY(document->GetMaskEnabled(2));
        QVERIFY(document->RemoveMask(1));
        QVERIFY(adjustment.sessions.value(session).mask == nullptr);
        QCOMPARE(document->GetMaskOffset(QStringLiteral("{none}")), QRect());
    }

    void unchangedValuesAreRefused()
    {
        // The first calls repeat what a new mask already has: enabled, not linked, the type it was
        // created with and the position (0, 0).
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(16, 16), {1});
        document->CreateMask(1, DocumentFixture::Filled(QSize(4, 4), 0xFF000000u), true);
        QSignalSpy changed(document, &KLDocumentInterface::LayerMaskChanged);
        QSignalSpy type(document, &KLDocumentInterface::LayerMaskTypeChanged);
        QSignalSpy enabled(document, &KLDocumentInterface::MaskEnabled);
        QSignalSpy linked(document, &KLDocumentInterface::MaskLinkedChanged);
        QSignalSpy position(document, &KLDocumentInterface::MaskPositionChanged);
        // The record's own image (the call takes the layer lock itself).
        QVERIFY(!document->SetMaskImage(1, *document->GetMaskImage(1)));
        QVERIFY(!document->SetMaskType(1, true));
        QVERIFY(!document->SetMaskEnabled(1, true));
        QVERIFY(!document->SetMaskLinked(1, false));
        document->TranslateMask(1, QPoint(0, 0));
        document->SetMaskOffset(1, QPoint(0, 0));
        // The counts cannot be negative, so a sum of 0 means that none of the five signals was
        // sent.
        QCOMPARE(changed.count() + type.count() + enabled.count() + linked.count() + position.count(), 0);

        // From here each call brings a real change, which must return true and send its signal
        // once.
        QVERIFY(document->SetMaskImage(1, Image(6, 6)));
        QVERIFY(document->SetMaskType(1, false));
        QVERIFY(document->SetMaskEnabled(1, false));
        QVERIFY(document->SetMaskLinked(1, true));
        document->TranslateMask(1, QPoint(3, -2));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(type.count(), 1);
        QCOMPARE(enabled.count(), 1);
        QCOMPARE(linked.count(), 1);
        QCOMPARE(position.takeFirst(), QList<QVariant>({1u, QPoint(3, -2)}));
    }

    void layerAndMaskMoveTogether()
    {
        // The raster layer's mask is disabled before the moves, and it still has to follow them.
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(16, 16), {1});
        document->CreateMask(1, Image(4, 4), true);
        document->SetMaskEnabled(1, false);
        document->CreateAdjustmentLayer(QStringLiteral("Tone"), 1, &adjustment);
        document->CreateMask(1, Image(4, 4), true);
        QSignalSpy layerMoved(document, &KLDocumentInterface::LayerPositionChanged);
        QSignalSpy maskMoved(document, &KLDocumentInterface::MaskPositionChanged);
        // Layer and mask have separate steps. The zero step leaves the layer silent while the mask
        // reports its move.
        document->TranslateLayerAndMask(2, QPoint(0, 0), QPoint(2, 2));
        QCOMPARE(layerMoved.count(), 0);
        QCOMPARE(maskMoved.takeFirst(), QList<QVariant>({2u, QPoint(2, 2)}));
        document->SetLayerAndMaskOffset(2, QPoint(5, 5), QPoint(6, 6));
        QCOMPARE(layerMoved.takeFirst(), QList<QVariant>({2u, QPoint(5, 5)}));
        // The signal carries the new position: the mask was at (2, 2) and reports (6, 6), not the
        // difference.
        QCOMPARE(maskMoved.takeFirst(), QList<QVariant>({2u, QPoint(6, 6)}));
        // Layer 1 is the adjustment layer. Its own offset is ignored, so it stays over the canvas
        // at (0, 0), but its mask moves.
        document->SetLayerAndMaskOffset(1, QPoint(9, 9), QPoint(1, 1));
        QCOMPARE(layerMoved.count(), 0);
        QCOMPARE(maskMoved.takeFirst(), QList<QVariant>({1u, QPoint(1, 1)}));
        QCOMPARE(document->GetLayerOffset(1u), QRect(0, 0, 16, 16));
    }
};

VARNEX_TEST_MAIN(TestLayerMasks)
#include "tst_layermasks.moc"
