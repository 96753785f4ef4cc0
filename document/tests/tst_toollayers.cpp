// Temporary tool layers and masks: creation with the tile-aligned snapshot,
// the refusals, the setters, and their composition against references drawn
// by hand with the compositing primitives.

#include "CompositeProbe.h"
#include "DocumentFixture.h"
#include "KLBlendModes.h"
#include "KLCompositing.h"

#include <QtCore/QRegularExpression>

namespace
{
using Image = KLDocumentInterface::Image;

const quint32 ToolBackground = 0xFF204060u;
const quint32 ToolLayerColour = 0xC0806040u;
const quint32 ToolPaint = 0xFF10E020u;

// A document of the given size with an opaque bottom layer and, above it, a
// layer of layerSize filled with ToolLayerColour at offset.
KLDocumentInterface* ToolDocument(DocumentFixture& fixture, const QSize& size, const QSize& layerSize,
                                  const QPoint& offset)
{
    KLDocumentInterface* document = fixture.Create();
    document->SetSize(size);
    document->AddLayer(QStringLiteral("Top"), DocumentFixture::Filled(layerSize, ToolLayerColour), offset, 0, 0.75, 1);
    document->AddLayer(QStringLiteral("Bottom"), DocumentFixture::Filled(size, ToolBackground));
    return document;
}

// Paints rect of the tool image (canvas-sized, at the origin) in colour.
void PaintTool(Image& tool, const QRect& rect, quint32 colour)
{
    const Image paint = DocumentFixture::Filled(rect.size(), colour);
    BlendOn(paint, paint.GetRect(), KLBlendMode::Source, tool, rect, 1.0, false);
}

// Asks for a composition of rect and waits until it is drawn. A report alone
// may be that of a composition asked for earlier (adding a layer or a mask
// asks for one), so the wait is for the thread to have drawn every request.
void ComposeAndWait(KLDocumentInterface* document, const QRect& rect)
{
    QSignalSpy composed(document, &KLDocumentInterface::CompositionChanged);
    document->Recompose(rect);
    QVERIFY(CompositeProbe::Settle(document));
    QVERIFY(!composed.isEmpty());
    QVERIFY(!document->IsInBlending());
}
} // namespace

class TestToolLayers : public QObject
{
    Q_OBJECT

private slots:
    void snapshotStartsOnTheLayersTileGrid_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QPoint>("sourceOffset");
        QTest::newRow("unaligned right") << QPoint(5, 0) << QPoint(-123, 0);
        QTest::newRow("aligned") << QPoint(128, 256) << QPoint(0, 0);
        QTest::newRow("left of the canvas") << QPoint(-5, 0) << QPoint(-5, 0);
        QTest::newRow("both axes") << QPoint(37, 150) << QPoint(-91, -106);
    }
    void snapshotStartsOnTheLayersTileGrid()
    {
        QFETCH(QPoint, offset);
        QFETCH(QPoint, sourceOffset);
        DocumentFixture fixture;
        KLDocumentInterface* document = ToolDocument(fixture, QSize(300, 300), QSize(140, 20), offset);
        QVERIFY(document->CreateAdditionalLayer(1, true));
        const QRect source = document->GetAdditionalLayerSourceRect(1);
        QCOMPARE(source.topLeft(), sourceOffset);
        QCOMPARE(source.bottomRight(), QPoint(299, 299));
        const Image snapshot = document->CopyAdditionalLayerSource(1);
        // Each layer pixel stands at its document position; around it, nothing.
        const QPoint inside = offset + QPoint(7, 3) - sourceOffset;
        QCOMPARE(snapshot.GetColor(inside).argb, ToolLayerColour);
        const QPoint after = offset + QPoint(140, 3) - sourceOffset;
        QCOMPARE(snapshot.GetColor(after).argb, 0u);
        QCOMPARE(document->GetAdditionalLayerRect(1), QRect(0, 0, 300, 300));
    }

    void aSecondRecordIsRefused()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ToolDocument(fixture, QSize(64, 64), QSize(64, 64), QPoint());
        QSignalSpy requested(document, &KLDocumentInterface::AboutRequesAdditionalLayer);
        QSignalSpy maskRequested(document, &KLDocumentInterface::AboutRequesAdditionalMask);
        QSignalSpy created(document, &KLDocumentInterface::AdditionalLayerCreated);
        QVERIFY(document->CreateAdditionalLayer(1, false));
        QCOMPARE(created.count(), 1);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("additional layer already exists\\.$"));
        QVERIFY(!document->CreateAdditionalLayer(1, true));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("additional layer already exists\\.$"));
        QVERIFY(!document->CreateAdditionalMask(1, true));
        QCOMPARE(requested.count(), 2);
        QCOMPARE(maskRequested.count(), 1);
        QCOMPARE(created.count(), 1);
        // Index 0 and indexes past the count: the request only.
        QVERIFY(!document->CreateAdditionalLayer(0, true));
        QVERIFY(!document->CreateAdditionalMask(3, true));
        QCOMPARE(created.count(), 1);
        QCOMPARE(requested.count(), 3);
    }

    void recordsWithoutPixelsAndTheSetters()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ToolDocument(fixture, QSize(64, 64), QSize(64, 64), QPoint());
        QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
        QSignalSpy created(document, &KLDocumentInterface::AdditionalLayerCreated);
        QVERIFY(document->CreateAdditionalLayer(1, true));
        QCOMPARE(created.count(), 1);
        QVERIFY(document->GetAdditionalLayer(1) == nullptr);

        QVERIFY(document->CreateAdditionalLayer(2, false));
        QCOMPARE(document->GetAdditionalLayerRect(2), QRect(0, 0, 0, 0));
        QVERIFY(document->GetAdditionalLayer(2) != nullptr);
        QVERIFY(document->CopyMaskRect(2, QRect(0, 0, 8, 8)).GetSize().isEmpty());
        QVERIFY(!document->SetAdditionalLayerOffset(2, QPoint()));
        QVERIFY(document->SetAdditionalLayerOffset(2, QPoint(3, 4)));
        QCOMPARE(document->GetAdditionalLayerRect(2).topLeft(), QPoint(3, 4));
        QVERIFY(document->SetAdditionalLayerOpacity(2, 0.5));
        QVERIFY(!document->SetAdditionalMaskOpacity(2, 0.5));
        document->SetAdditionalLayerParams(2, nullptr);

        QSignalSpy removed(document, &KLDocumentInterface::AdditionalLayerRemoved);
        QVERIFY(document->RemoveAdditionalLayer(2));
        QVERIFY(!document->RemoveAdditionalLayer(2));
        QCOMPARE(removed.count(), 1);
        QVERIFY(document->GetAdditionalLayer(2) == nullptr);
        QCOMPARE(document->GetAdditionalLayerSourceRect(2), QRect());
    }

    void toolLayerComposesAsTheReference()
    {
        DocumentFixture fixture;
        const QSize size(300, 200);
        const QPoint offset(37, 21);
        const QSize layerSize(150, 90);
        KLDocumentInterface* document = ToolDocument(fixture, size, layerSize, offset);
        ComposeAndWait(document, QRect());
        QVERIFY(document->CreateAdditionalLayer(1, true));
        QVERIFY(document->SetAdditionalLayerOpacity(1, 0.5));
        const QRect painted(20, 40, 120, 70);
        {
            document->LockAdditionalLayerForWrite(1);
            PaintTool(*document->GetAdditionalLayer(1), painted, ToolPaint);
            document->UnlockAdditionalLayer(1);
        }
        document->ClearLayerRect(1, painted);

        // By hand: the layer on a transparent canvas, the tool laid over the
        // painted rectangle, then the result over the bottom layer.
        Image merged(unsigned(size.width()), unsigned(size.height()));
        const Image layer = DocumentFixture::Filled(layerSize, ToolLayerColour);
        BlendOn(layer, layer.GetRect(), KLBlendMode::Source, merged, QRect(offset, layerSize), 1.0, false);
        const Image tool = DocumentFixture::Filled(painted.size(), ToolPaint);
        BlendOn(tool, tool.GetRect(), KLBlendModeFromLayerCode(0), merged, painted, 0.5, false);
        Image expected = DocumentFixture::Filled(size, ToolBackground);
        BlendOn(merged, merged.GetRect(), KLBlendModeFromLayerCode(0), expected, expected.GetRect(), 0.75, false);

        ComposeAndWait(document, painted);
        QVERIFY(CompositeProbe::Same(CompositeProbe::Composite(document), expected));
        // The whole document merges again on its own copy, to the same picture.
        ComposeAndWait(document, QRect());
        QVERIFY(CompositeProbe::Same(CompositeProbe::Composite(document), expected));
        // The working copy holds the merge; the layer's own image is untouched.
        {
            KLDocumentLayerLockerForRead locker(document, 1);
            QCOMPARE(document->GetLayerImage(1)->GetColor(60, 40).argb, ToolLayerColour);
        }
        const QPoint source = document->GetAdditionalLayerSourceRect(1).topLeft();
        QCOMPARE(document->CopyAdditionalLayerSource(1).GetColor(QPoint(60, 60) - source).argb,
                 merged.GetColor(60, 60).argb);

        // Outside the canvas: nothing changes.
        const Image before = document->CopyAdditionalLayerSource(1);
        document->ClearLayerRect(1, QRect(400, 400, 20, 20));
        QVERIFY(CompositeProbe::Same(document->CopyAdditionalLayerSource(1), before));
    }

    void selectionLimitsTheMergeAndCopiesShowTheTool()
    {
        DocumentFixture fixture;
        const QSize size(200, 150);
        const QPoint offset(-20, 9);
        const QSize layerSize(180, 100);
        KLDocumentInterface* document = ToolDocument(fixture, size, layerSize, offset);
        QVERIFY(document->CreateAdditionalLayer(1, true));
        QVERIFY(document->SetAdditionalLayerOpacity(1, 0.6));
        const QRect painted(10, 30, 150, 80);
        document->LockAdditionalLayerForWrite(1);
        PaintTool(*document->GetAdditionalLayer(1), painted, ToolPaint);
        document->UnlockAdditionalLayer(1);
        // The selection: a graded block that covers part of the painted area.
        Image selection = DocumentFixture::Filled(QSize(90, 60), 0xFF000000u);
        BlendOn(DocumentFixture::Filled(QSize(30, 60), 0x60000000u), QRect(0, 0, 30, 60), KLBlendMode::Source,
                selection, QRect(0, 0, 30, 60), 1.0, false);
        const QPoint selectionOffset(40, 50);
        document->SetSelectionMask(selection, selectionOffset);
        document->DeleteSelectionFromLayer(1, painted);

        // By hand: the layer's pixels over the canvas, the tool laid over
        // them through the selection.
        Image expected(unsigned(size.width()), unsigned(size.height()));
        const Image layer = DocumentFixture::Filled(layerSize, ToolLayerColour);
        CompositeProbe::DrawAt(layer, offset, expected, [&](const QRect& source, const QRect& target) {
            BlendOn(layer, source, KLBlendMode::Source, expected, target, 1.0, false);
        });
        const Image tool = DocumentFixture::Filled(painted.size(), ToolPaint);
        BlendMaskOn(tool, tool.GetRect(), KLBlendModeFromLayerCode(0), expected, painted, 0.6, selection,
                    painted.translated(-selectionOffset), false, false);
        const QPoint sourceOffset = document->GetAdditionalLayerSourceRect(1).topLeft();
        const Image merged =
            document->CopyAdditionalLayerSource(1).Copy(QRect(-sourceOffset, size));
        QVERIFY(CompositeProbe::Same(merged, expected));

        // The copy of the tool image over a rectangle reaching past the canvas.
        const Image copied = document->CopyAdditionalLayerRect(1, QRect(150, 100, 80, 80));
        QCOMPARE(copied.GetSize(), QSize(80, 80));
        QCOMPARE(copied.GetColor(5, 5).argb, ToolPaint);
        QCOMPARE(copied.GetColor(15, 5).argb, 0u);
        QCOMPARE(copied.GetColor(60, 60).argb, 0u);
        const QImage view = document->GetScaledAdditionalLayerQImage(1, QPointF(10, 30), 0.5, QSize(10, 10));
        QCOMPARE(view.pixel(0, 0), ToolPaint);
    }

    void toolMaskComposesAsTheReference()
    {
        DocumentFixture fixture;
        const QSize size(260, 180);
        const QPoint offset(13, 7);
        const QSize layerSize(200, 150);
        KLDocumentInterface* document = ToolDocument(fixture, size, layerSize, offset);
        // A revealing mask that ends inside the canvas, half of it hiding.
        Image mask = DocumentFixture::Filled(QSize(150, 100), 0xFF000000u);
        BlendOn(DocumentFixture::Filled(QSize(75, 100), 0u), QRect(0, 0, 75, 100), KLBlendMode::Source, mask,
                QRect(0, 0, 75, 100), 1.0, false);
        QVERIFY(document->CreateMask(1, mask, true));
        ComposeAndWait(document, QRect());
        QVERIFY(document->CreateAdditionalMask(1, true));
        const QRect painted(30, 20, 100, 60);
        {
            document->LockAdditionalMaskForWrite(1);
            PaintTool(*document->GetAdditionalMask(1), painted, 0xFFFFFFFFu);
            document->UnlockAdditionalMask(1);
        }
        document->ClearMaskRect(1, painted);

        // By hand: the mask on its background over the canvas, the tool laid
        // over it in the luminance mode, the layer drawn through the result.
        Image maskCanvas = DocumentFixture::Filled(size, 0xFF000000u);
        BlendOn(mask, mask.GetRect(), KLBlendMode::Source, maskCanvas, QRect(offset, mask.GetSize()), 1.0, false);
        const Image tool = DocumentFixture::Filled(painted.size(), 0xFFFFFFFFu);
        BlendOn(tool, tool.GetRect(), KLBlendMode::LuminanceToAlpha, maskCanvas, painted, 1.0, false);
        Image expected = DocumentFixture::Filled(size, ToolBackground);
        const Image layer = DocumentFixture::Filled(layerSize, ToolLayerColour);
        const QRect covered = QRect(offset, layerSize) & expected.GetRect();
        BlendMaskOn(layer, covered.translated(-offset), KLBlendModeFromLayerCode(0), expected, covered, 0.75,
                    maskCanvas, covered, true, false);

        ComposeAndWait(document, painted);
        QVERIFY(CompositeProbe::Same(CompositeProbe::Composite(document), expected));
        ComposeAndWait(document, QRect());
        QVERIFY(CompositeProbe::Same(CompositeProbe::Composite(document), expected));

        // The copy of the merged mask over a rectangle.
        const Image copied = document->CopyLayerRect(1, QRect(0, 0, 100, 100));
        QCOMPARE(copied.GetSize(), QSize(100, 100));
        QCOMPARE(copied.GetColor(50, 50).a, maskCanvas.GetColor(50, 50).a);
        QVERIFY(document->RemoveAdditionalMask(1));
        QVERIFY(document->CopyLayerRect(1, QRect(0, 0, 100, 100)).GetSize().isEmpty());
    }
};

VARNEX_TEST_MAIN(TestToolLayers)
#include "tst_toollayers.moc"
