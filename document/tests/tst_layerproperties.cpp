// Layer properties, positions, the canvas size and the deferred opacity.

#include "CompositeProbe.h"
#include "DocumentFixture.h"
#include "KLPathsListModel.h"

#include <QtCore/QThread>

namespace
{
using Image = KLDocumentInterface::Image;

// The document's parameter thread, found by its class among its children.
QThread* ParameterThread(KLDocumentInterface* document)
{
    // The thread is picked by its meta-object name, so this test needs no header for the class. A
    // null result means that no such child exists, and the caller checks for it.
    for (QThread* thread : document->findChildren<QThread*>())
    {
        if (qstrcmp(thread->metaObject()->className(), "KLDocumentParamProxy") == 0)
            return thread;
    }
    return nullptr;
}
} // namespace

// Covers the setters for a layer's properties and position, the canvas size and the opacity. Most
// setters act at once, so result, signal and stored value are compared directly. Opacity goes
// through a separate thread that keeps at most one request waiting, so those slots poll for the
// value and then look at the signals that arrived.
class TestLayerProperties : public QObject
{
    Q_OBJECT

private slots:
    void settersReportOnlyChanges()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(20, 20), {1, 2});
        QSignalSpy blend(document, &KLDocumentInterface::BlendModeChanged);
        QSignalSpy locks(document, &KLDocumentInterface::LocksChanged);
        QSignalSpy visibility(document, &KLDocumentInterface::VisibilityChanged);
        QSignalSpy names(document, &KLDocumentInterface::LayerNameChanged);

        // Mode 0 is what a new layer already has, so it counts as no change. The next two calls
        // name the composite and an index past the two layers.
        QVERIFY(!document->SetBlendingMode(1, 0));
        QVERIFY(!document->SetBlendingMode(0, 4));
        QVERIFY(!document->SetBlendingMode(3, 4));
        QVERIFY(document->SetBlendingMode(1, 4));
        QCOMPARE(blend.count(), 1);
        QCOMPARE(document->GetBlendingMode(1), 4u);

        QVERIFY(document->SetLockFlags(1, 0x13));
        QCOMPARE(locks.takeFirst(), QList<QVariant>({1u, 0x13u}));
        // The signal passes on the flags as given, 0x13, but the value read back is 0x3: bit 0x10
        // is not kept among the locks. Setting 0x03 afterwards is thus no change.
        QCOMPARE(document->GetLockFlags(1), 0x3u);
        QVERIFY(document->GetVisible(1));
        QVERIFY(!document->SetLockFlags(1, 0x03));
        QVERIFY(!document->SetLockFlags(0, 0x1));

        QVERIFY(!document->SetVisible(0, false));
        QVERIFY(document->GetVisible(0));
        QVERIFY(document->SetVisible(2, false));
        // The repeated value is refused, which leaves the signal count at 1.
        QVERIFY(!document->SetVisible(2, false));
        QCOMPARE(visibility.count(), 1);
        QVERIFY(!document->GetVisible(2));

        // The composite refuses a blend mode, locks and hiding, but it can be renamed. The signal
        // carries the index, the old name and the new one.
        QVERIFY(document->SetLayerName(0, QStringLiteral("composite")));
        QCOMPARE(names.takeFirst(),
                 QList<QVariant>({0u, QStringLiteral("cache layer"), QStringLiteral("composite")}));
        QVERIFY(!document->SetLayerName(0, QStringLiteral("composite")));
        QVERIFY(!document->SetLayerName(5, QStringLiteral("far")));

        // Getters on a missing index answer with neutral values: full opacity, visible, no locks,
        // mode 0, an empty name and an empty rectangle.
        QCOMPARE(document->GetOpacity(9), 1.0);
        QVERIFY(document->GetVisible(9));
        QCOMPARE(document->GetLockFlags(9), 0u);
        QCOMPARE(document->GetBlendingMode(9), 0u);
        QVERIFY(document->GetLayerName(9).isEmpty());
        QCOMPARE(document->GetLayerOffset(9u), QRect());
    }

    void positions()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(200, 100));
        document->AddLayer(QStringLiteral("A"), Image(30, 20), QPoint(10, 10), 0, 1.0, 1);
        document->CreateLayer(QStringLiteral("Empty"), 2);
        QSignalSpy moved(document, &KLDocumentInterface::LayerPositionChanged);
        document->TranslateLayer(1, QPoint(5, -3));
        // The signal reports the resulting position, (10 + 5, 10 - 3), and not the step.
        QCOMPARE(moved.takeFirst(), QList<QVariant>({1u, QPoint(15, 7)}));
        // A zero step, the position the layer already has and a move of the composite all pass
        // without a signal.
        document->TranslateLayer(1, QPoint(0, 0));
        document->SetLayerOffset(1, QPoint(15, 7));
        document->SetLayerOffset(0, QPoint(1, 1));
        QCOMPARE(moved.count(), 0);
        document->SetLayerOffset(2, QPoint(4, 4));
        // A layer without pixels still remembers its position; only its size is zero.
        QCOMPARE(document->GetLayerOffset(2u), QRect(4, 4, 0, 0));
        QCOMPARE(document->GetLayerOffset(document->GetLayerUID(1)), QRect(15, 7, 30, 20));
        // The composite's rectangle is the canvas itself.
        QCOMPARE(document->GetLayerOffset(0u), QRect(0, 0, 200, 100));
        QCOMPARE(document->GetLayerOffset(QStringLiteral("{none}")), QRect());
    }

    void canvasSize()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(40, 30), {0xFF0000FFu});
        QSignalSpy size(document, &KLDocumentInterface::SizeChanged);
        QVERIFY(!document->SetSize(QSize(40, 30)));
        QVERIFY(!document->SetWidth(30001));
        // The width was refused, yet the paths model has already taken it as its space: 30001 by
        // the unchanged height of 30.
        QCOMPARE(document->GetPathListModel()->GetSpaceSize(), QSize(30001, 30));
        QVERIFY(document->SetWidth(80));
        // SetWidth returns true for a repeated width as well, and neither call sends SizeChanged;
        // SetSize below does.
        QVERIFY(document->SetWidth(80));
        QCOMPARE(size.count(), 0);
        QVERIFY(document->SetSize(QSize(60, 50)));
        QCOMPARE(size.takeFirst().at(0).toSize(), QSize(60, 50));
        QCOMPARE(document->GetSize(), QSize(60, 50));
        // Resizing the canvas leaves the layer's own size and position alone.
        QCOMPARE(document->GetLayerOffset(1u), QRect(0, 0, 40, 30));
        Image expected(60, 50);
        // The part of the larger canvas that the layer does not reach must be transparent in the
        // composite.
        expected.Fill(KLRGBA32i(0u));
        Blend40x30(expected);
        QTRY_VERIFY(CompositeProbe::Same(CompositeProbe::Composite(document), expected));
    }

    void opacityArrivesLaterAsTheLastValue()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(8, 8), {1, 2, 3});
        QSignalSpy opacity(document, &KLDocumentInterface::OpacityChanged);
        QThread* parameterThread = ParameterThread(document);
        QVERIFY(parameterThread);
        // A burst of rising values, 0.001 up to 1.0, sent faster than they need to be applied. A
        // newer value replaces the waiting one, so the queue never holds more than one request.
        for (int i = 1; i <= 1000; ++i)
        {
            QVERIFY(document->SetOpacity(3, i / 1000.0));
            QVERIFY(parameterThread->property("queuedRequests").toInt() <= 1);
        }
        QTRY_COMPARE(document->GetOpacity(3), 1.0);
        // Exactly 1: a request did wait at some time, and never two together.
        QCOMPARE(parameterThread->property("peakQueuedRequests").toInt(), 1);
        QTRY_COMPARE(parameterThread->property("queuedRequests").toInt(), 0);
        document->SetOpacity(3, 0.25);
        QTRY_COMPARE(document->GetOpacity(3), 0.25);
        QTRY_VERIFY(!opacity.isEmpty() && opacity.last().at(1).toDouble() == 0.25);
        // Values may be skipped but must not arrive out of order, so the reported ones have to
        // rise.
        double previous = 0.0;
        for (const QList<QVariant>& arguments : opacity)
        {
            QCOMPARE(arguments.at(0).toUInt(), 3u);
            // 0.25 is exempt because it can come from step 250 of the burst or from the last call,
            // which follows larger values.
            if (arguments.at(1).toDouble() != 0.25)
                QVERIFY(arguments.at(1).toDouble() > previous);
            previous = arguments.at(1).toDouble();
        }
        // There were 1001 calls, so this demands that at least one was merged into a later one.
        QVERIFY(opacity.count() <= 1000);
    }

    void opacityOfTheCompositeOrUnknownLayersIsDropped()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(8, 8), {1});
        QSignalSpy opacity(document, &KLDocumentInterface::OpacityChanged);
        // True here means that the request was taken, not that it will change something: there is
        // no layer 7, and layer 1 already has 1.0.
        QVERIFY(document->SetOpacity(0, 0.5));
        QVERIFY(document->SetOpacity(7, 0.5));
        QVERIFY(document->SetOpacity(1, 1.0));
        // A real change sent last marks the end. Once it has arrived, the single signal must be
        // its own, so the three requests before it were dropped silently.
        document->SetOpacity(1, 0.5);
        QTRY_COMPARE(document->GetOpacity(1), 0.5);
        QTRY_COMPARE(opacity.count(), 1);
        QCOMPARE(opacity.first(), QList<QVariant>({1u, 0.5}));
        QCOMPARE(document->GetOpacity(0), 1.0);
    }

    void aWaitingOpacityStaysWithItsLayer()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(8, 8), {1, 2});
        // The value is still waiting when its layer is deleted and another takes index 2. It
        // belongs to the layer, not to the index, so the new layer must stay at 1.0.
        document->SetOpacity(2, 0.3);
        QVERIFY(document->DeleteLayer(2));
        QVERIFY(document->CreateLayer(QStringLiteral("New"), 2));
        // This later request shows when the waiting ones have been dealt with.
        document->SetOpacity(1, 0.6);
        QTRY_COMPARE(document->GetOpacity(1), 0.6);
        QCOMPARE(document->GetOpacity(2), 1.0);
    }

private:
    static void Blend40x30(Image& target)
    {
        // Plain writing is enough for the expected composite, since an opaque pixel over a
        // transparent one gives the pixel itself.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                target.SetColor(x, y, KLRGBA32i(0xFF0000FFu));
    }
};

VARNEX_TEST_MAIN(TestLayerProperties)
#include "tst_layerproperties.moc"
