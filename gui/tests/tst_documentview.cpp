// The document view over factory documents and the real viewport: zoom by
// wheel and calls with its limits and anchor, the picture at the written
// position after each step, scene input, the mask keys, the path overlay,
// drops, documents replaced and destroyed, and disposal by the view.
#include "DocumentViewFixture.h"
#include "GuiTestFonts.h"
#include "KLDocumentArea.h"
#include "KLDocumentModel.h"
#include "KLDocumentSubwindow.h"
#include "KLDocumentUtilizer.h"
#include "KLPathSelectionModel.h"
#include "KLPathsListModel.h"
#include "KeloUndoStack.h"
#include "PathStrokeItem.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/QWindow>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

namespace DocumentViewTest
{
// The event goes straight to the viewport and is handled before the call returns, so a caller can
// check the view on the next line. The pixel delta is left empty, which leaves the angle as the
// one source of the distance.
void SendWheel(VNDocumentView& view, const QPoint& at, const QPoint& angle, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent wheel(QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), QPoint(), angle, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
}

// One step of a zoom script: "w<delta>" a wheel event, "a<delta>" a
// horizontal wheel event with Alt, "s<factor>" Scale about the centre, "f"
// fit, "1" actual pixels.
void RunZoomStep(VNDocumentView& view, const QString& step)
{
    // The centre is taken anew for each step and "s" maps it to the scene at that moment, because
    // an earlier step may have moved the scene under it.
    const QPoint centre = view.viewport()->rect().center();
    switch (step.at(0).toLatin1())
    {
    case 'w':
        SendWheel(view, centre, QPoint(0, step.mid(1).toInt()), Qt::NoModifier);
        break;
    case 'a':
        SendWheel(view, centre, QPoint(step.mid(1).toInt(), 0), Qt::AltModifier);
        break;
    case 's':
        view.Scale(step.mid(1).toDouble(), view.mapToScene(centre));
        break;
    case 'f':
        view.FitSizeToViewPort();
        break;
    case '1':
        view.ActualPixels();
        break;
    }
}

// Filters the scene's events for a tool's view of the input.
class SceneInput : public QObject
{
public:
    // The filter only records. Returning false lets the scene go on handling the event, so the
    // view behaves as it would without the filter.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::GraphicsSceneMousePress)
            presses.append(static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos());
        if (event->type() == QEvent::GraphicsSceneWheel)
            ++wheels;
        return false;
    }
    QList<QPointF> presses;
    int wheels = 0;
};

// Subpath i runs from (x, 10i) to (x + 30, 10i + 5), so the subpaths of one path differ in height.
// Callers pass a different x for each path, which keeps the shapes of two paths apart.
KLPath TwoPointSubpaths(int count, double x)
{
    KLPath path;
    for (int i = 0; i < count; ++i)
    {
        KLPathNodes nodes;
        nodes.append(KLPathElement(QPointF(x, 10 * i), KLPathElement::ElementType(0)));
        nodes.append(KLPathElement(QPointF(x + 30, 10 * i + 5), KLPathElement::ElementType(1)));
        path.append(qMakePair(nodes, int(KLPathsListModel::Add)));
    }
    return path;
}

// The scene may hold items of other types, hence the cast. Ascending order lists the bottom item
// first, which lets a test match the first stroke with the first subpath.
QList<PathStrokeItem*> Overlay(VNDocumentView& view)
{
    QList<PathStrokeItem*> items;
    for (QGraphicsItem* item : view.scene()->items(Qt::AscendingOrder))
        if (auto* stroke = dynamic_cast<PathStrokeItem*>(item))
            items.append(stroke);
    return items;
}
} // namespace DocumentViewTest

class tst_VNDocumentView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { GuiTestFonts::UseDejaVuSans(); }

    void zoom_data()
    {
        QTest::addColumn<QSize>("documentSize");
        QTest::addColumn<QSize>("viewSize");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("scale");
        // Counts ScaleChanged from the moment the document is set, so a step that ends at the same
        // scale must add nothing.
        QTest::addColumn<int>("signalCount");

        const QSize big(2000, 1500);
        const QSize view(400, 300);
        // A zoom step is 40 units of wheel delta and a factor of 1.05. Small deltas add up across
        // events: 39 gives nothing yet, and 1 more makes the 40.
        QTest::newRow("+39 and +1 make one step") << big << view << QStringList{"w39", "w1"} << 1.05 << 1;
        QTest::newRow("+39 and -1 make none") << big << view << QStringList{"w39", "w-1"} << 1.0 << 0;
        // A change of direction drops what was collected: 39 is discarded at the -1, and -1 with
        // -39 makes -40, one step out. A plain running sum would stand at -1 and give no step.
        QTest::newRow("the -1 left over joins -39") << big << view << QStringList{"w39", "w-1", "w-39"} << 1 / 1.05
                                                    << 1;
        // -120 / 40 is three steps, but they arrive in one event and are reported by a single
        // signal.
        QTest::newRow("-120 is three steps out") << big << view << QStringList{"w-120"} << std::pow(1.05, -3) << 1;
        // With Alt held, Qt may deliver the turn of a vertical wheel as a horizontal delta, so the
        // view has to read x there; y is 0 in this event.
        QTest::newRow("Alt takes the horizontal delta") << big << view << QStringList{"a120"} << std::pow(1.05, 3)
                                                        << 1;
        // The first step reaches the upper limit and gives the one signal. Both later steps would
        // pass 40, leave the scale as it is and stay silent.
        QTest::newRow("at 40 a zoom in is silent") << big << view << QStringList{"s40", "s1.1", "w120"} << 40.0 << 1;
        // 38 * 1.1 is 41.8 and is cut to 40. The scale still changes from 38 to 40, so the second
        // step gives a signal as well.
        QTest::newRow("38 times 1.1 ends at 40") << big << view << QStringList{"s38", "s1.1"} << 40.0 << 2;
        // 0.01 is raised to the lower limit of 0.05, which is one change; the three wheel steps
        // out then find no room.
        QTest::newRow("at 0.05 a zoom out is silent") << big << view << QStringList{"s0.01", "w-120"} << 0.05 << 1;
        QTest::newRow("factors 0 and 1 change nothing") << big << view << QStringList{"s0", "s1"} << 1.0 << 0;
        // NaN compares false with everything, so a range check alone can let it through and spoil
        // the scale for good.
        QTest::newRow("NaN changes nothing") << big << view << QStringList{"snan"} << 1.0 << 0;
        // The expected 0.6 is 600 / 1000 and also 300 / 500, so the fit leaves 5 pixels of the
        // view free in each direction. Filling the view to its edge would give 0.605.
        QTest::newRow("fit 1000 x 500 in 605 x 305") << QSize(1000, 500) << QSize(605, 305) << QStringList{"f"}
                                                     << 0.6 << 1;
        // One pixel would have to grow far beyond 40 to fill the view, so the limit cuts the fit.
        // The second fit finds the scale already at 40 and is silent.
        QTest::newRow("fit 1 x 1 is 40") << QSize(1, 1) << view << QStringList{"f", "f"} << 40.0 << 1;
        QTest::newRow("actual pixels at 1 is silent") << big << view << QStringList{"1"} << 1.0 << 0;
        // The wheel event and the return to 1 each change the scale, which makes two signals; in
        // the row above the scale is 1 from the start.
        QTest::newRow("actual pixels after a zoom") << big << view << QStringList{"w120", "1"} << 1.0 << 2;
    }

    void zoom()
    {
        QFETCH(QSize, documentSize);
        QFETCH(QSize, viewSize);
        QFETCH(QStringList, steps);
        QFETCH(double, scale);
        QFETCH(int, signalCount);

        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(documentSize, {0xFF336699u});
        VNDocumentView view;
        DocumentViewFixture::PrepareView(view, viewSize);
        view.show();
        // The steps depend on the viewport's size, so the window has to be on screen before the
        // document is set and the script runs.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetDocument(document);
        // The spy is created after SetDocument, so a signal sent while the document is being set
        // is not counted.
        QSignalSpy scaled(&view, &VNDocumentView::ScaleChanged);
        for (const QString& step : steps)
            DocumentViewTest::RunZoomStep(view, step);
        // Repeated factors of 1.05 and std::pow can differ in their last bits, so the scale is
        // compared with a small tolerance.
        QVERIFY(qAbs(view.GetScale() - scale) < 1e-12);
        QCOMPARE(scaled.count(), signalCount);
        if (signalCount > 0)
            QCOMPARE(scaled.last().at(0).toDouble(), view.GetScale());
        // A view that is destroyed releases the document it still holds, as the disposal tests
        // below show. Detaching it first keeps the document out of that; the other tests that end
        // this way rely on the same rule.
        view.SetDocument(nullptr);
    }

    void wheelKeepsTheAnchorOnScreen()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(2000, 1500), {0xFF808080u});
        VNDocumentView view;
        DocumentViewFixture::PrepareView(view, QSize(400, 300));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetDocument(document);
        // The start lies well inside the document, so the end of a scroll range does not stop the
        // view from holding the anchor.
        view.horizontalScrollBar()->setValue(600);
        view.verticalScrollBar()->setValue(500);
        // A point away from the centre is needed: a zoom about the middle of the view would pass
        // with the centre itself.
        const QPoint at(130, 70);
        // These are 3, 3, -1 and -6 steps, so the view zooms in twice, goes back a little and ends
        // one step below its starting scale, at 1 / 1.05.
        for (int delta : {120, 120, -40, -240})
        {
            // The anchor is read again before each event, so the rounding of one step is not
            // carried into the check of the next.
            const QPointF anchor = view.mapToScene(at);
            DocumentViewTest::SendWheel(view, at, QPoint(0, delta), Qt::NoModifier);
            const QPointF back = view.mapFromScene(anchor);
            // Scroll bars hold whole numbers, so a scaled position can miss its exact place by up
            // to a pixel.
            QVERIFY2(qAbs(back.x() - at.x()) <= 1 && qAbs(back.y() - at.y()) <= 1,
                     qPrintable(QStringLiteral("anchor at %1,%2").arg(back.x()).arg(back.y())));
        }
        view.SetDocument(nullptr);
    }

    void pictureFollowsEveryStep()
    {
        DocumentFixture fixture;
        const QSize size(600, 400);
        KLDocumentInterface* document = DocumentViewFixture::DistinctDocument(fixture, size);
        QVERIFY(document);
        VNDocumentView view;
        DocumentViewFixture::PrepareView(view, QSize(300, 200));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetDocument(document);
        QString message;
        QVERIFY2(DocumentViewFixture::ShowsDocumentAtItsPosition(view, size, &message), qPrintable(message));

        DocumentViewTest::SendWheel(view, QPoint(50, 40), QPoint(0, 120), Qt::NoModifier);
        QVERIFY2(DocumentViewFixture::ShowsDocumentAtItsPosition(view, size, &message), qPrintable(message));

        // The wheel event left the scale at 1.05^3, about 1.158, so document and screen pixels no
        // longer match one to one while the view scrolls right and up.
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 37);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() - 21);
        QVERIFY2(DocumentViewFixture::ShowsDocumentAtItsPosition(view, size, &message), qPrintable(message));

        view.FitSizeToViewPort();
        // The fitted picture is smaller than the view in at least one direction and is centred
        // there, so the viewport's corner lies outside the document and its position is negative.
        QVERIFY(view.GetXViewportPosition() < 0 || view.GetYViewportPosition() < 0);
        QVERIFY2(DocumentViewFixture::ShowsDocumentAtItsPosition(view, size, &message), qPrintable(message));

        // A change of size alone has to bring the picture to its new place, without a zoom or
        // scroll call after it.
        view.resize(360, 260);
        QVERIFY2(DocumentViewFixture::ShowsDocumentAtItsPosition(view, size, &message), qPrintable(message));

        view.ActualPixels();
        // Allowing comes before enabling, since EnablePanning(true) is ignored while panning is
        // not allowed; panningRules checks this.
        view.AllowPanning(true);
        view.EnablePanning(true);
        const int before = view.horizontalScrollBar()->value();
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
        // The event is built by hand to state that the left button is held during the move. The
        // button argument stays NoButton, because a move is not caused by a button.
        QMouseEvent move(QEvent::MouseMove, QPointF(170, 90), view.viewport()->mapToGlobal(QPoint(170, 90)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 90));
        // The pointer went from x = 200 to 170. The picture follows it 30 pixels to the left,
        // which means the scroll value grows by 30.
        QCOMPARE(view.horizontalScrollBar()->value(), before + 30);
        view.EnablePanning(false);
        QVERIFY2(DocumentViewFixture::ShowsDocumentAtItsPosition(view, size, &message), qPrintable(message));

        view.MoveViewportTo(QPointF(100, 50));
        // The visible area's bounding rectangle, as ensureVisible rounds it.
        QVERIFY(qAbs(view.horizontalScrollBar()->value() - 100) <= 1);
        QVERIFY(qAbs(view.verticalScrollBar()->value() - 50) <= 1);
        QVERIFY2(DocumentViewFixture::ShowsDocumentAtItsPosition(view, size, &message), qPrintable(message));
        view.SetDocument(nullptr);
    }

    void autoscrollFollowsThePointerOutside()
    {
        DocumentFixture fixture;
        const QSize size(2000, 1500);
        KLDocumentInterface* document = DocumentViewFixture::DistinctDocument(fixture, size);
        QVERIFY(document);
        VNDocumentView view;
        DocumentViewFixture::PrepareView(view, QSize(300, 200));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetDocument(document);
        view.horizontalScrollBar()->setValue(500);
        view.verticalScrollBar()->setValue(400);
        view.EnableAutoscroll(true);
        // Through the window, so that the application knows the held button.
        QWindow* window = view.windowHandle();
        // The press is sent to the window, so the viewport's point has to be mapped into the
        // view's coordinates first.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, view.viewport()->mapTo(&view, QPoint(150, 100)));
        // With a view 300 wide and 200 high, this point is 30 pixels past the right edge but still
        // between top and bottom, so scrolling is due in one direction only.
        const QPoint outside(330, 80);
        // The real cursor and the mouse event are put at the same place, so the distance is the
        // same whichever of the two the view goes by.
        QCursor::setPos(view.mapToGlobal(outside));
        QTest::mouseMove(window, outside);
        const int before = view.horizontalScrollBar()->value();
        const int top = view.verticalScrollBar()->value();
        // Every 40 ms the view scrolls by the pointer's distance outside it.
        QTRY_VERIFY(view.horizontalScrollBar()->value() >= before + 2 * (outside.x() - view.width()));
        QCOMPARE(view.verticalScrollBar()->value(), top);
        // Each tick scrolls by the full distance, so the way covered is a whole multiple of it:
        // 30, 60, 90 and so on, however many ticks have passed.
        QCOMPARE((view.horizontalScrollBar()->value() - before) % (outside.x() - view.width()), 0);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, outside);
        QString message;
        QVERIFY2(DocumentViewFixture::ShowsDocumentAtItsPosition(view, size, &message), qPrintable(message));
        const int stopped = view.horizontalScrollBar()->value();
        view.EnableAutoscroll(false);
        QCOMPARE(view.horizontalScrollBar()->value(), stopped);
        view.SetDocument(nullptr);
    }

    void smallDocumentIsCentred()
    {
        DocumentFixture fixture;
        const QSize size(100, 80);
        KLDocumentInterface* document = DocumentViewFixture::DistinctDocument(fixture, size);
        QVERIFY(document);
        VNDocumentView view;
        DocumentViewFixture::PrepareView(view, QSize(400, 300));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetDocument(document);
        // Equal limits mean there is nothing to scroll, so the position below comes from centring
        // alone.
        QCOMPARE(view.horizontalScrollBar()->minimum(), view.horizontalScrollBar()->maximum());
        // The middle of the document is put on the middle of the view: 50 - 200 is -150 across and
        // 40 - 150 is -110 down.
        QCOMPARE(view.GetXViewportPosition(), 100 / 2 - 400 / 2);
        QCOMPARE(view.GetYViewportPosition(), 80 / 2 - 300 / 2);
        // The scene reaches a quarter of the viewport beyond the document on each side: 400 / 4 is
        // 100 and 300 / 4 is 75. That gives a width of 100 + 200 and a height of 80 + 150.
        QCOMPARE(view.GetActualSceneRect(), QRectF(-100, -75, 300, 230));
        QString message;
        QVERIFY2(DocumentViewFixture::ShowsDocumentAtItsPosition(view, size, &message), qPrintable(message));
        view.SetDocument(nullptr);
    }

    void sceneFiltersSeePressesInDocumentPixels()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(2000, 1500), {0xFF808080u});
        VNDocumentView view;
        DocumentViewFixture::PrepareView(view, QSize(400, 300));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetDocument(document);
        // The scale is set before the scroll bars, because zooming moves them and would undo the
        // values the expected point is worked out from.
        view.Scale(2.0, QPointF(0, 0));
        view.horizontalScrollBar()->setValue(300);
        view.verticalScrollBar()->setValue(100);
        DocumentViewTest::SceneInput input;
        view.scene()->installEventFilter(&input);
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
        DocumentViewTest::SendWheel(view, QPoint(50, 20), QPoint(0, 120), Qt::NoModifier);
        QCOMPARE(input.presses.size(), 1);
        // Scroll value plus viewport point, divided by the scale: 350 / 2 is 175 and 120 / 2 is
        // 60. A tool thus gets document pixels and needs no knowledge of zoom or scrolling.
        QCOMPARE(input.presses.first(), QPointF((300 + 50) / 2.0, (100 + 20) / 2.0));
        // The view uses up the wheel event for its own zoom, so a filter on the scene must not see
        // it.
        QCOMPARE(input.wheels, 0);
        view.SetDocument(nullptr);
    }

    void panningRules()
    {
        VNDocumentView view;
        QVERIFY(view.IsPanningAllowed());
        QVERIFY(!view.IsPanningEnabled());
        QSignalSpy panning(&view, &VNDocumentView::PanningEnabled);
        view.AllowPanning(false);
        view.EnablePanning(true);
        // Enabling while panning is not allowed is refused without a signal, so a listener does
        // not hear of a mode that never began.
        QCOMPARE(panning.count(), 0);
        QVERIFY(!view.IsPanningEnabled());
        view.AllowPanning(true);
        // A cursor other than the default is set first, to show that the end of panning brings
        // back the earlier cursor and not just an arrow.
        view.setCursor(Qt::CrossCursor);
        view.EnablePanning(true);
        QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);
        // Withdrawing the permission also ends panning that is under way. The two signals are the
        // start above and this end, the latter with false.
        view.AllowPanning(false);
        QCOMPARE(panning.count(), 2);
        QCOMPARE(panning.last().at(0).toBool(), false);
        QCOMPARE(view.cursor().shape(), Qt::CrossCursor);
        view.EnableAutoscroll(true);
        QVERIFY(view.IsAutoscrollEnabled());
        view.EnableAutoscroll(false);
        QVERIFY(!view.IsAutoscrollEnabled());
    }

    void maskKeys_data()
    {
        QTest::addColumn<int>("layers");
        QTest::addColumn<int>("selectedRows");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no layer") << 0 << 0 << false;
        QTest::newRow("one row selected") << 2 << 1 << true;
        // A mask is shown for one layer at a time, so a selection of two rows is ambiguous and the
        // key does nothing.
        QTest::newRow("two rows selected") << 2 << 2 << false;
    }

    void maskKeys()
    {
        QFETCH(int, layers);
        QFETCH(int, selectedRows);
        QFETCH(bool, shown);

        DocumentFixture fixture;
        QList<quint32> colours;
        for (int i = 0; i < layers; ++i)
            colours.append(0xFF000000u | quint32(i * 40));
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(64, 48), colours);
        VNDocumentView view;
        view.SetDocument(document);
        if (layers > 0)
        {
            QItemSelectionModel* selection = view.GetLayerSelection();
            // Setting the document may already have selected a row. Clearing first makes the
            // selection exactly the rows chosen here.
            selection->clearSelection();
            for (int row = 0; row < selectedRows; ++row)
                selection->select(view.GetModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QAction* showKey = nullptr;
        QAction* hideKey = nullptr;
        // The actions are looked up by shortcut, so the test fails if a key is changed or its
        // action is no longer added to the view.
        for (QAction* action : view.actions())
        {
            if (action->shortcut() == QKeySequence(Qt::SHIFT + Qt::Key_1))
                showKey = action;
            if (action->shortcut() == QKeySequence(Qt::SHIFT + Qt::Key_2))
                hideKey = action;
        }
        QVERIFY(showKey && hideKey);
        // trigger() below runs the action without a key press, so the reach of the shortcut has to
        // be checked separately.
        QCOMPARE(showKey->shortcutContext(), Qt::ApplicationShortcut);
        showKey->trigger();
        QCOMPARE(view.IsMaskVisible(), shown);
        if (shown)
        {
            const int row = view.GetLayerSelection()->selectedRows(0).first().row();
            // Model rows start at 0 while the layer is asked for with row + 1, so the selected row
            // 0 stands for index 1 in the document.
            QCOMPARE(view.GetVisibleMaskLayer(), document->GetLayerUID(unsigned(row + 1)));
        }
        hideKey->trigger();
        QVERIFY(!view.IsMaskVisible());
        // Hiding twice must be harmless, and so must ShowMask on a view that has no document: it
        // leaves the mask off.
        view.HideMask();
        view.SetDocument(nullptr);
        view.ShowMask();
        QVERIFY(!view.IsMaskVisible());
    }

    void overlayShowsTheSelectedPathOnly()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(200, 100), {0xFF808080u});
        KLPathsListModel* paths = document->GetPathListModel();
        QVERIFY(paths);
        paths->PushBackPath(DocumentViewTest::TwoPointSubpaths(2, 0), QStringLiteral("Two"));
        paths->PushBackPath(DocumentViewTest::TwoPointSubpaths(1, 50), QStringLiteral("One"));
        VNDocumentView view;
        view.SetDocument(document);
        auto* selection = qobject_cast<KLPathSelectionModel*>(view.GetPathSelection());
        QVERIFY(selection);
        QCOMPARE(DocumentViewTest::Overlay(view).size(), 0);
        // The overlay follows the selection: nothing is drawn until a path is current, and then
        // there is one item for each subpath, two for this path.
        selection->setCurrentIndex(paths->index(0, 0), QItemSelectionModel::ClearAndSelect);
        QList<PathStrokeItem*> overlay = DocumentViewTest::Overlay(view);
        QCOMPARE(overlay.size(), 2);
        // A pen of width 0 is cosmetic in Qt: the line stays one pixel wide at any zoom.
        QCOMPARE(overlay.first()->pen().widthF(), 0.0);
        QCOMPARE(overlay.first()->path(), ConvertFrom(paths->GetPath(0).at(0).first));

        const KLPath extra = DocumentViewTest::TwoPointSubpaths(1, 120);
        // The selection does not change from here on, so the overlay has to follow the model's own
        // changes: three items after the insertion and two again after the removal.
        QVERIFY(paths->InsertSubPath(0, 1, extra.first().first, KLPathsListModel::Add));
        QCOMPARE(DocumentViewTest::Overlay(view).size(), 3);
        QVERIFY(paths->SetSubPath(0, 0, extra.first().first, false));
        bool changed = false;
        for (PathStrokeItem* item : DocumentViewTest::Overlay(view))
            changed |= item->path() == ConvertFrom(extra.first().first);
        QVERIFY(changed);
        QVERIFY(paths->RemoveSubPath(0, 2));
        QCOMPARE(DocumentViewTest::Overlay(view).size(), 2);
        // Changes of a path that is not current leave the overlay alone.
        QVERIFY(paths->AddSubPath(1, extra.first().first, KLPathsListModel::Add, false));
        QCOMPARE(DocumentViewTest::Overlay(view).size(), 2);

        selection->setCurrentIndex(paths->index(1, 0), QItemSelectionModel::ClearAndSelect);
        // Path 1 began with one subpath and got a second from AddSubPath, so the count is 2 again,
        // but now for its own strokes.
        QCOMPARE(DocumentViewTest::Overlay(view).size(), 2);
        // A second selected path makes the choice ambiguous, and the overlay is emptied instead of
        // showing either of them.
        selection->select(paths->index(0, 0), QItemSelectionModel::Select);
        QCOMPARE(DocumentViewTest::Overlay(view).size(), 0);
        view.SetDocument(nullptr);
        QVERIFY(!view.GetPathSelection());
    }

    void drops_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("image");

        const QStringList mixed{QStringLiteral("file:///tmp/a.jpg"), QStringLiteral("https://example.org/b.jpg"),
                                QStringLiteral("file:///tmp/c.png")};
        const QStringList local{QStringLiteral("/tmp/a.jpg"), QStringLiteral("/tmp/c.png")};
        const QStringList remote{QStringLiteral("https://example.org/b.jpg")};
        // View, subwindow and area have to treat a drop alike, so each target gets the same four
        // rows.
        for (const QString& target : {QStringLiteral("view"), QStringLiteral("subwindow"), QStringLiteral("area")})
        {
            QTest::newRow(qPrintable(target + QStringLiteral(": local files among remote ones")))
                << target << mixed << false << local << false;
            // URLs take precedence even when none of them is local: the image that came along is
            // not used, and neither signal is sent.
            QTest::newRow(qPrintable(target + QStringLiteral(": remote only, with an image")))
                << target << remote << true << QStringList() << false;
            QTest::newRow(qPrintable(target + QStringLiteral(": an image")))
                << target << QStringList() << true << QStringList() << true;
            QTest::newRow(qPrintable(target + QStringLiteral(": files win over an image")))
                << target << mixed << true << local << false;
        }
    }

    void drops()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, urls);
        QFETCH(bool, withImage);
        QFETCH(QStringList, files);
        QFETCH(bool, image);

        QMimeData data;
        QList<QUrl> list;
        for (const QString& url : urls)
            list.append(QUrl(url));
        // URLs are set only if there are some, so that the row with an image alone carries no URL
        // data that could take precedence over it.
        if (!list.isEmpty())
            data.setUrls(list);
        QImage picture(5, 4, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        if (withImage)
            data.setImageData(picture);

        VNDocumentView view;
        KLDocumentSubwindow subwindow;
        KLDocumentArea area;
        QWidget* receiver = nullptr;
        // Which widget is watched is known only in the branches below, so the spies are created
        // there and held by pointer.
        std::unique_ptr<QSignalSpy> fileSpy;
        std::unique_ptr<QSignalSpy> imageSpy;
        // The area's signals are not checked for a button; argument 1 is read only for the view
        // and the subwindow.
        const bool withButtons = target != QLatin1String("area");
        if (target == QLatin1String("view"))
        {
            receiver = view.viewport();
            fileSpy = std::make_unique<QSignalSpy>(&view, &VNDocumentView::DropFiles);
            imageSpy = std::make_unique<QSignalSpy>(&view, &VNDocumentView::DropImage);
        }
        else if (target == QLatin1String("subwindow"))
        {
            receiver = &subwindow;
            fileSpy = std::make_unique<QSignalSpy>(&subwindow, &KLDocumentSubwindow::DropFiles);
            imageSpy = std::make_unique<QSignalSpy>(&subwindow, &KLDocumentSubwindow::DropImage);
        }
        else
        {
            receiver = area.viewport();
            fileSpy = std::make_unique<QSignalSpy>(&area, &KLDocumentArea::DropFiles);
            imageSpy = std::make_unique<QSignalSpy>(&area, &KLDocumentArea::DropImage);
        }
        QVERIFY(receiver->window()->acceptDrops() || receiver->acceptDrops() || target == QLatin1String("view"));

        // The enter event has to come first and be accepted, as in a real drag: Qt delivers a drop
        // to a widget that has accepted the enter.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &drop);

        // A drop of several files is one signal with the whole list, not one for each file.
        QCOMPARE(fileSpy->count(), files.isEmpty() ? 0 : 1);
        QCOMPARE(imageSpy->count(), image ? 1 : 0);
        if (!files.isEmpty())
        {
            // The files arrive as plain paths in the order of their URLs, with the remote one left
            // out.
            QCOMPARE(fileSpy->first().at(0).toStringList(), files);
            if (withButtons)
                QCOMPARE(fileSpy->first().at(1).toInt(), int(Qt::RightButton));
        }
        if (image)
        {
            // The picture's format may differ after its way through the mime data, so both are
            // compared as ARGB32.
            QCOMPARE(imageSpy->first().at(0).value<QImage>().convertToFormat(QImage::Format_ARGB32), picture);
            if (withButtons)
                QCOMPARE(imageSpy->first().at(1).toInt(), int(Qt::RightButton));
        }
    }

    void plainTextIsRefused()
    {
        VNDocumentView view;
        QMimeData data;
        data.setText(QStringLiteral("no picture"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        // Refusing at the enter already tells the source that there is nothing here for the view
        // to take, before a drop could happen.
        QVERIFY(!enter.isAccepted());
    }

    void replacedDocumentStaysWithItsOwner()
    {
        DocumentFixture fixture;
        KLDocumentInterface* a = fixture.CreateWithLayers(QSize(40, 30), {0xFF112233u});
        KLDocumentInterface* b = fixture.CreateWithLayers(QSize(50, 20), {0xFF445566u});
        VNDocumentView view;
        QSignalSpy changed(&view, &VNDocumentView::DocumentChanged);
        view.SetDocument(a);
        KeloUndoStack* historyOfA = view.GetHistory();
        QVERIFY(historyOfA);
        // Setting the same document again must change nothing: no second signal, and the same
        // history object, so undo steps and pointers to it stay valid.
        view.SetDocument(a);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(view.GetHistory(), historyOfA);
        view.SetDocument(b);
        QCOMPARE(changed.count(), 2);
        QVERIFY(view.GetHistory());
        QVERIFY(view.GetLayerSelection());
        // The scene rectangle now comes from B's width of 50 plus half the viewport; A's width of
        // 40 must not linger.
        QCOMPARE(view.GetActualSceneRect().width(), 50 + 0.5 * view.viewport()->width());
        // A is still alive and no longer the view's: releasing it changes nothing here.
        QVERIFY(KLDocumentFactory::Instance()->CreatedDocuments().contains(a));
        QVERIFY(KLDocumentFactory::Instance()->Release(a));
        // The view's parts must belong to B alone by now, so the end of A may not take the history
        // or the model with it.
        QVERIFY(view.GetHistory());
        QCOMPARE(view.GetModel()->GetDocument(), b);
        // B destroyed under the view: its parts go, nothing crashes.
        QVERIFY(KLDocumentFactory::Instance()->Release(b));
        QVERIFY(!view.GetHistory());
        QVERIFY(!view.GetLayerSelection());
        QVERIFY(!view.GetPathSelection());
        // Without a document these calls have nothing to act on and must return quietly; the scale
        // stays at 1 even after Scale(2.0).
        view.Scale(2.0, QPointF());
        view.FitSizeToViewPort();
        view.MoveViewportTo(QPointF(3, 3));
        QCOMPARE(view.GetScale(), 1.0);
        view.SetDocument(nullptr);
        // The count stands at the two documents set above. Neither the destruction of B nor
        // setting null on a view that is already empty adds a signal.
        QCOMPARE(changed.count(), 2);
    }

    void settingNullRemovesTheParts()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(40, 30), {0xFF112233u});
        VNDocumentView view;
        view.SetDocument(document);
        // The spy starts after the document is in place, so the single signal expected below is
        // the one for its removal.
        QSignalSpy changed(&view, &VNDocumentView::DocumentChanged);
        view.SetDocument(nullptr);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!view.GetHistory());
        QVERIFY(!view.GetLayerSelection());
        QVERIFY(!view.GetPathSelection());
    }

    void destroyedViewHandsItsDocumentToTheWorkerOnce()
    {
        DocumentFixture fixture;
        // The worker has to exist before the view is deleted, as the view then passes its document
        // on; without one the document is released at once, which the next test checks.
        KLDocumentUtilizer::InitInstance();
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(40, 30), {0xFF112233u});
        auto* view = new VNDocumentView;
        view->SetDocument(document);
        QSignalSpy utilize(KLDocumentUtilizer::Instance(), &KLDocumentUtilizer::Utilize);
        QSignalSpy gone(document, &QObject::destroyed);
        bool historyAtAboutDestroy = false;
        // The slot runs inside the destructor. Listeners may still use the view's parts at that
        // moment, so the history has to be alive when the signal is sent.
        connect(view, &VNDocumentView::AboutDestroy, this,
                [&historyAtAboutDestroy, view](VNDocumentView* v) { historyAtAboutDestroy = v == view && view->GetHistory(); });
        delete view;
        QVERIFY(historyAtAboutDestroy);
        QCOMPARE(utilize.count(), 1);
        // The document may already be gone here, so its pointer is compared and not followed.
        QCOMPARE(utilize.first().at(0).value<KLDocumentInterface*>(), document);
        // The document dies at a time of the worker's choosing. If that was before the wait began,
        // wait() sees no new signal and returns false, and the count gives the answer instead.
        QVERIFY(gone.wait(20000) || gone.count() == 1);
        QCOMPARE(gone.count(), 1);
        // The worker is released only after the document is gone. The next test also needs this,
        // as it expects to run without an instance.
        KLDocumentUtilizer::ReleaseInstance();
    }

    void withoutWorkerTheFactoryReleases()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(40, 30), {0xFF112233u});
        auto* view = new VNDocumentView;
        view->SetDocument(document);
        QSignalSpy gone(document, &QObject::destroyed);
        delete view;
        // There is no wait here: with no worker the document has to be destroyed before delete
        // returns.
        QCOMPARE(gone.count(), 1);
        QVERIFY(!KLDocumentFactory::Instance()->CreatedDocuments().contains(document));
    }

    // The view has neither a document nor a layers panel here, yet each order call still has to
    // pass its flag on by signal, once. BlockStylizationView only has to get by without the panel
    // and must not add to either count.
    void blockingWithoutLayersPanelStillEmits()
    {
        VNDocumentView view;
        QSignalSpy layers(&view, &VNDocumentView::BlockLayerOrder);
        QSignalSpy paths(&view, &VNDocumentView::BlockPathOrder);
        view.BlockLayerOrderOperations(true);
        view.BlockPathOrderOperations(false);
        view.BlockStylizationView(true);
        QCOMPARE(layers.count(), 1);
        QCOMPARE(layers.first().at(0).toBool(), true);
        QCOMPARE(paths.count(), 1);
        QCOMPARE(paths.first().at(0).toBool(), false);
    }
};

VARNEX_TEST_MAIN(tst_VNDocumentView)
#include "tst_documentview.moc"
