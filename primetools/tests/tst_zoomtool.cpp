// The zoom tool over a 2000 x 1500 document in a 400 x 300 view: clicks,
// drags with the band, the View menu and its keys, enabling by view and
// state, the Alt swap, a drag ended by deactivation, view change or the
// tool's end, the loupe's scale and grid, and the cursor.
#include "CameraView.h"
#include "KLMdiArea.h"
#include "KLViewTool.h"
#include "KeloAppKeyHook.h"
#include "ToolContainerTestSupport.h"
#include "VNActivateAction.h"
#include "zoomtoolprivate/ZoomTool_p.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QRubberBand>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace ZoomToolTest
{
// Larger than the view at the scales most tests use: at 0.5 the document covers 1000 x 750 view
// pixels against 400 x 300, so the view can be scrolled to keep a point in place.
const QSize kZoomDocument(2000, 1500);
const QSize kZoomView(400, 300);

// The main window with the View menu in its menu bar, a shown document widget
// whose view is 400 x 300, the handle on it, and the zoom tool in its adaptor,
// made after the main window so that its extra keys exist.
struct ZoomBench
{
    // The order matters. The search path is set before the tool loads its pictures, the view gets
    // its size and document before the tool sees it, and the handle has its widget before the
    // adaptor receives the handle. Without a main window the document widget is a top level of its
    // own, held by ownWidget.
    explicit ZoomBench(bool withMainWindow = true)
    {
        // The tool's cursor comes from the theme, so its pictures must be found by the time the
        // tool is made.
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        if (withMainWindow)
        {
            window.reset(new QMainWindow);
            area = new KLMdiArea(window.get());
            window->menuBar()->addMenu(&panels.menus.view);
            // The main window takes ownership of the widget here, so ownWidget stays empty in this
            // branch.
            window->setCentralWidget(widget = new VNDocumentWidget);
            window->resize(600, 500);
            window->show();
            QApplication::setActiveWindow(window.get());
            // Shortcuts reach only an active window. A failure here is just a warning, since most
            // checks do not depend on it.
            if (!QTest::qWaitForWindowActive(window.get()))
                qWarning("main window not active");
        }
        else
        {
            widget = new VNDocumentWidget;
            ownWidget.reset(widget);
            widget->resize(600, 500);
            widget->show();
            if (!QTest::qWaitForWindowExposed(widget))
                qWarning("document widget not exposed");
        }
        FitView();
        document = fixture.CreateWithLayers(kZoomDocument, {0xFF406080u});
        widget->GetView()->SetDocument(document);
        tool = new ZoomToolPrivate(nullptr);
        adaptor.reset(new KLViewTool(tool));
        handle.SetWidget(widget);
        adaptor->SetDocumentView(&handle);
        // Comes last because it goes through the handle and compares the result in the view.
        SetScale(1.0);
    }
    // The adaptor goes first, while view and document still exist for it to let go of. Then the
    // view drops the document, which belongs to the fixture, and only then does the widget go, by
    // way of whichever pointer owns it. If a test has already reset the adaptor, the first line
    // does nothing.
    ~ZoomBench()
    {
        adaptor.reset();
        widget->GetView()->SetDocument(nullptr);
        ownWidget.reset();
        window.reset();
    }
    ZoomBench(const ZoomBench&) = delete;
    ZoomBench& operator=(const ZoomBench&) = delete;

    // Resizes the top level so that the view itself is 400 x 300.
    void FitView()
    {
        QWidget* top = widget->window();
        // The top level is larger than the view by its bars and frames, so it grows by what the
        // view lacks: a view of 380 x 260 adds 20 x 40. The layout may not hand on the whole
        // change at once, hence up to three rounds.
        for (int i = 0; i < 3; ++i)
        {
            const QSize difference = kZoomView - View()->size();
            if (difference.isNull())
                break;
            top->resize(top->size() + difference);
            // Lets the layout take effect, so that the next round measures the new size.
            QCoreApplication::processEvents();
        }
    }
    VNDocumentView* View() const { return widget->GetView(); }
    QGraphicsScene* Scene() const { return View()->scene(); }
    double Scale() const { return View()->GetScale(); }
    // The scale, with the view centred on the document.
    void SetScale(double scale)
    {
        // Scaling may leave the document anywhere in the view, so the centring on (1000, 750) has
        // to follow it.
        handle.SetScale(scale, View()->rect().center(), false);
        handle.CenterOn(QPointF(kZoomDocument.width() / 2.0, kZoomDocument.height() / 2.0));
        // A mismatch returns from this helper only; the failure is recorded, but the calling test
        // goes on.
        QCOMPARE(Scale(), scale);
    }
    // The factor that fills the view with a band of that size.
    double FillFactor(const QSize& band) const
    {
        // The smaller ratio wins, so the band fits in both directions. For a band of 200 x 50 in
        // 400 x 300 the ratios are 2 and 6, and the result is 2.
        const QSize view = View()->rect().size();
        return qMin(double(view.width()) / band.width(), double(view.height()) / band.height());
    }
    // Goes through the tool group, as a user's choice does, so another active tool is switched
    // off.
    bool Activate() { return VNToolGroupManager::Activate(adaptor->GetActivateAction()); }
    QToolButton* Button(const char* name) const { return tool->GetToolBar()->findChild<QToolButton*>(name); }
    bool ZoomingIn() const { return Button("m_pZoomInBtn")->isChecked(); }
    // The mode is changed by checking the wanted button and not by unchecking the other: an
    // auto-exclusive button that is checked cannot be unchecked by itself.
    void SetMode(bool in) { Button(in ? "m_pZoomInBtn" : "m_pZoomOutBtn")->setChecked(true); }
    QPointF SceneCentre() const { return View()->mapToScene(View()->rect().center()); }
    QPointF SceneAt(const QPoint& viewPoint) const { return View()->mapToScene(viewPoint); }
    // Bands are counted among all children of the view, so one that is hidden but not yet deleted
    // still counts.
    int Bands() const { return View()->findChildren<QRubberBand*>().size(); }
    // Sends the event straight to the scene, where event filters see it first. As in Qt's own
    // events, a move names no button of its own, and callers pass NoButton as the held buttons for
    // a release.
    void Mouse(QEvent::Type type, const QPointF& scenePoint, Qt::MouseButtons buttons = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePoint);
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        event.setModifiers(modifiers);
        QCoreApplication::sendEvent(Scene(), &event);
    }
    // A left drag in view coordinates, through the scene's event filter.
    void Drag(const QPoint& from, const QPoint& to)
    {
        // Both ends are converted before the press, so a zoom or scroll during the drag cannot
        // shift them.
        const QPointF start = SceneAt(from);
        const QPointF end = SceneAt(to);
        Mouse(QEvent::GraphicsSceneMousePress, start);
        // Equal points send no move at all, which makes this a pure click.
        if (from != to)
            Mouse(QEvent::GraphicsSceneMouseMove, end);
        Mouse(QEvent::GraphicsSceneMouseRelease, end, Qt::NoButton);
    }
    CameraView* Loupe() const { return tool->GetToolWidget()->findChild<CameraView*>(); }

    // Declared first and so destroyed last: the View menu in it is used by both the main window
    // and the tool.
    ToolContainerTest::PanelFixture panels;
    DocumentFixture fixture;
    std::unique_ptr<QMainWindow> window;
    KLMdiArea* area = nullptr;
    std::unique_ptr<VNDocumentWidget> ownWidget;
    // A plain pointer; the owner is either the main window or ownWidget.
    VNDocumentWidget* widget = nullptr;
    KLDocumentInterface* document = nullptr;
    IDocumentView handle;
    ZoomToolPrivate* tool = nullptr;
    std::unique_ptr<KLViewTool> adaptor;
};

// Compares each axis by itself, so the tolerance is half the side of a square and not a radius.
bool Near(const QPointF& a, const QPointF& b, double tolerance)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}
} // namespace ZoomToolTest

using ZoomToolTest::ZoomBench;

class tst_ZoomTool : public QObject
{
    Q_OBJECT
private slots:
    void formsAndButton()
    {
        ZoomBench bench(false);
        QWidget* bar = bench.tool->GetToolBar();
        QCOMPARE(bar->objectName(), QStringLiteral("ZoomToolBar"));
        QCOMPARE(bar->windowTitle(), QStringLiteral("Zoom toolbar"));
        // A new tool zooms in; several tests below rely on this without setting the mode.
        QVERIFY(bench.ZoomingIn());
        QVERIFY(bench.Button("m_pZoomInBtn")->autoExclusive());
        // Both buttons act on a view and stay disabled until the tool is active on one.
        QVERIFY(!bench.Button("m_pActualBtn")->isEnabled());
        QVERIFY(!bench.Button("m_pFitScreenBtn")->isEnabled());
        auto* resize = bar->findChild<QCheckBox*>(QStringLiteral("m_pResizeWindowChb"));
        QVERIFY(resize && resize->isHidden() && !resize->isChecked());
        QWidget* widget = bench.tool->GetToolWidget();
        QCOMPARE(widget->objectName(), QStringLiteral("ZoomToolWidget"));
        QCOMPARE(widget->windowTitle(), QStringLiteral("Zoom tool"));
        QCOMPARE(bench.tool->GetToolButtonPosition(), 13);
        QCOMPARE(bench.tool->GetToolButton()->defaultAction()->text(), QStringLiteral("Zoom tool"));
        QVERIFY(!bench.tool->GetToolButton()->isChecked());
        // The tool hands out no menus or menu ids of its own, although it does have entries in the
        // View menu, see viewMenu.
        QVERIFY(bench.tool->GetMenuIds().isEmpty());
        QVERIFY(bench.tool->GetMenus().isEmpty());
        // Activation binds the loupe and enables the two buttons.
        QVERIFY(bench.Activate());
        QVERIFY(bench.Button("m_pActualBtn")->isEnabled());
        QVERIFY(bench.Button("m_pFitScreenBtn")->isEnabled());
        // The cursor: the theme's picture at 24 x 24, hot spot in the centre.
        const QCursor cursor = bench.View()->cursor();
        QCOMPARE(cursor.pixmap().size(), QSize(24, 24));
        QCOMPARE(cursor.hotSpot(), QPoint(12, 12));
    }

    void clicks_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // One click doubles the scale or halves it.
        QTest::newRow("in at 1") << true << 1.0 << 2.0;
        QTest::newRow("out at 1") << false << 1.0 << 0.5;
        // 40 and 0.05 are the ends of the range: a further step in or out leaves the scale as it
        // is.
        QTest::newRow("in at 40") << true << 40.0 << 40.0;
        QTest::newRow("out at 0.05") << false << 0.05 << 0.05;
    }
    void clicks()
    {
        QFETCH(bool, in);
        QFETCH(double, from);
        QFETCH(double, to);
        ZoomBench bench(false);
        QVERIFY(bench.Activate());
        bench.SetMode(in);
        bench.SetScale(from);
        // Away from the view's centre at (200, 150), so a zoom about the centre instead of the
        // click point would show.
        const QPoint at(130, 110);
        const QPointF scenePoint = bench.SceneAt(at);
        bench.Drag(at, at);
        QCOMPARE(bench.Scale(), to);
        QVERIFY(!bench.document->GetLockState());
        // The band may be deleted only when the event loop runs, so this waits for it.
        QTRY_COMPARE(bench.Bands(), 0);
        if (to != from)
        {
            // The scene point under the click has to stay under it. Scroll positions are whole
            // pixels, hence the pixel of tolerance. At the ends of the range nothing moves, so the
            // check is left out there.
            const QPoint now = bench.View()->mapFromScene(scenePoint);
            QVERIFY2(qAbs(now.x() - at.x()) <= 1 && qAbs(now.y() - at.y()) <= 1,
                     qPrintable(QStringLiteral("%1 %2").arg(now.x()).arg(now.y())));
        }
    }

    // Drags in view coordinates at scale 0.5 (the document is larger than
    // the view): a band narrower than 2 pixels counts as a click.
    void drags_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<double>("scale");
        // Without width the drag counts as a click and doubles 0.5 to 1, however long it is.
        QTest::newRow("same column") << QPoint(100, 100) << QPoint(100, 250) << 1.0;
        QTest::newRow("same row") << QPoint(100, 100) << QPoint(350, 100) << 1.0;
        QTest::newRow("1 x 1") << QPoint(100, 100) << QPoint(100, 100) << 1.0;
        // A negative scale means that the expected value is worked out from the band. Both ends
        // belong to it, so 100 to 299 is 200 pixels wide.
        QTest::newRow("200 x 50") << QPoint(100, 100) << QPoint(299, 149) << -1.0;
        QTest::newRow("100 x 150") << QPoint(50, 50) << QPoint(149, 199) << -1.0;
    }
    void drags()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(double, scale);
        ZoomBench bench(false);
        QVERIFY(bench.Activate());
        bench.SetScale(0.5);
        const QPointF press = bench.SceneAt(from);
        // Taken before the drag, as the view maps points differently once it has zoomed.
        const QPointF centre = (press + bench.SceneAt(to)) / 2;
        bench.Drag(from, to);
        // In a view of 400 x 300 both real bands give a factor of 2, so 0.5 becomes 1.0, the same
        // as after a click. The check of the centre further down is therefore what tells a band
        // from a click.
        if (scale < 0)
            scale = 0.5 * bench.FillFactor(QSize(to.x() - from.x() + 1, to.y() - from.y() + 1));
        // The band is made of whole pixels, so the scale may be off by up to 2 percent.
        QVERIFY2(qAbs(bench.Scale() / scale - 1) < 0.02, qPrintable(QString::number(bench.Scale())));
        QTRY_COMPARE(bench.Bands(), 0);
        if (from.x() == to.x() || from.y() == to.y())
        {
            // Zoomed in at the press point, which stays where it was.
            const QPoint now = bench.View()->mapFromScene(press);
            QVERIFY(qAbs(now.x() - from.x()) <= 1 && qAbs(now.y() - from.y()) <= 1);
        }
        else
        {
            // The tolerance is three view pixels in scene units, so it shrinks as the scale grows.
            QVERIFY2(ZoomToolTest::Near(bench.SceneCentre(), centre, 3 / bench.Scale()),
                     qPrintable(QStringLiteral("%1 %2").arg(bench.SceneCentre().x()).arg(bench.SceneCentre().y())));
        }
    }

    // Moves come faster than display frames: the band shows the latest
    // rectangle by the end of the frame, and a release in the same frame
    // zooms to the latest rectangle too.
    void bandFollowsTheLatestMove_data()
    {
        QTest::addColumn<bool>("releaseAtOnce");
        QTest::newRow("waiting for the frame") << false;
        QTest::newRow("released at once") << true;
    }
    void bandFollowsTheLatestMove()
    {
        QFETCH(bool, releaseAtOnce);
        ZoomBench bench(false);
        QVERIFY(bench.Activate());
        bench.SetScale(0.5);
        // From (50, 40) to (249, 189) the band is 200 x 150, half the view each way, so the scale
        // should go from 0.5 to 1.0.
        const QPoint from(50, 40);
        const QPoint to(249, 189);
        const QPointF centre = (bench.SceneAt(from) + bench.SceneAt(to)) / 2;
        bench.Mouse(QEvent::GraphicsSceneMousePress, bench.SceneAt(from));
        // The events are sent directly, one after the other, with no return to the event loop, so
        // no frame falls between them. The offsets run from (300, 240) down to (167, 145) and none
        // of them equals the final (199, 149), so a band stuck at an earlier move would show.
        for (int i = 0; i < 20; ++i)
            bench.Mouse(QEvent::GraphicsSceneMouseMove, bench.SceneAt(from + QPoint(300 - 7 * i, 240 - 5 * i)));
        bench.Mouse(QEvent::GraphicsSceneMouseMove, bench.SceneAt(to));
        if (!releaseAtOnce)
        {
            QRubberBand* band = bench.View()->findChild<QRubberBand*>();
            QVERIFY(band);
            const auto near = [](const QPoint& a, const QPoint& b) {
                return qAbs(a.x() - b.x()) <= 1 && qAbs(a.y() - b.y()) <= 1;
            };
            // Waiting runs the event loop, which lets the frame come. bottomRight of a QRect is
            // the last pixel inside it, so it can be compared with the end point directly.
            QTRY_VERIFY(near(band->geometry().topLeft(), from) && near(band->geometry().bottomRight(), to));
        }
        // When released at once, the event loop has not run since the last move, so the tool must
        // bring the band up to date itself.
        bench.Mouse(QEvent::GraphicsSceneMouseRelease, bench.SceneAt(to), Qt::NoButton);
        const double scale = 0.5 * bench.FillFactor(QSize(to.x() - from.x() + 1, to.y() - from.y() + 1));
        QVERIFY2(qAbs(bench.Scale() / scale - 1) < 0.02, qPrintable(QString::number(bench.Scale())));
        QVERIFY2(ZoomToolTest::Near(bench.SceneCentre(), centre, 3 / bench.Scale()),
                 qPrintable(QStringLiteral("%1 %2").arg(bench.SceneCentre().x()).arg(bench.SceneCentre().y())));
    }

    // A drag past the document's corner zooms as a drag to the corner.
    void dragPastTheEdge()
    {
        double scales[2] = {0, 0};
        QPointF centres[2];
        // Run 0 drags 40 x 30 pixels beyond the corner, run 1 ends exactly on it. Each has a bench
        // of its own, so the second does not start from the first one's zoom.
        for (int run = 0; run < 2; ++run)
        {
            ZoomBench bench(false);
            QVERIFY(bench.Activate());
            bench.SetScale(0.5);
            bench.handle.CenterOn(QPointF(1800, 1350));
            // Asked of the view after the centring, because both drags are measured from where the
            // corner really is.
            const QPoint corner = bench.View()->mapFromScene(QPointF(2000, 1500));
            const QPoint from = corner - QPoint(120, 60);
            bench.Drag(from, run ? corner : corner + QPoint(40, 30));
            scales[run] = bench.Scale();
            centres[run] = bench.SceneCentre();
        }
        QCOMPARE(scales[0], scales[1]);
        // Without this, two drags that both did nothing would pass as equal.
        QVERIFY(scales[0] > 0.5);
        QVERIFY(ZoomToolTest::Near(centres[0], centres[1], 1));
    }

    // The twelve View entries with the tool inactive.
    void viewMenu_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // The zoom keys are taken from Qt's standard keys because these differ between platforms.
        QTest::newRow("Zoom in") << 0 << "Zoom in" << QKeySequence(QKeySequence::ZoomIn) << 0.5 << 1.0;
        QTest::newRow("Zoom out") << 1 << "Zoom out" << QKeySequence(QKeySequence::ZoomOut) << 1.0 << 0.5;
        QTest::newRow("25%") << 2 << "25%" << QKeySequence() << 1.0 << 0.25;
        QTest::newRow("50%") << 3 << "50%" << QKeySequence() << 1.0 << 0.5;
        QTest::newRow("100%") << 4 << "100%" << QKeySequence(QStringLiteral("Ctrl+1")) << 0.5 << 1.0;
        QTest::newRow("200%") << 5 << "200%" << QKeySequence() << 1.0 << 2.0;
        QTest::newRow("400%") << 6 << "400%" << QKeySequence() << 1.0 << 4.0;
        QTest::newRow("600%") << 7 << "600%" << QKeySequence() << 1.0 << 6.0;
        QTest::newRow("800%") << 8 << "800%" << QKeySequence() << 1.0 << 8.0;
        QTest::newRow("1000%") << 9 << "1000%" << QKeySequence() << 1.0 << 10.0;
        // Triggering the separator must leave the scale alone, so both scales are 1.
        QTest::newRow("separator") << 10 << "" << QKeySequence() << 1.0 << 1.0;
        // The scale that fits depends on the viewport, so the negative value asks the test to work
        // it out.
        QTest::newRow("Fit on screen") << 11 << "Fit on screen" << QKeySequence(QStringLiteral("Ctrl+0")) << 1.0
                                       << -1.0;
    }
    void viewMenu()
    {
        QFETCH(int, entry);
        QFETCH(QString, text);
        QFETCH(QKeySequence, key);
        QFETCH(double, from);
        QFETCH(double, to);
        ZoomBench bench;
        const QList<QAction*> actions = bench.panels.menus.view.actions();
        // Ten zoom entries, the separator and the fit entry; a changed count would shift the
        // indexes used in the rows.
        QCOMPARE(actions.size(), 12);
        QAction* action = actions.at(entry);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), key);
        QCOMPARE(action->isSeparator(), entry == 10);
        QCOMPARE(bench.tool->GetMenuItems().size(), size_t(12));
        // The entries have to work without the tool being the active one.
        QVERIFY(!bench.tool->IsActivated());
        bench.SetScale(from);
        const QPointF centre = bench.SceneCentre();
        action->trigger();
        if (to < 0)
        {
            const QSize port = bench.View()->viewport()->size();
            // The fit leaves five pixels free in each direction and takes the tighter one. A
            // viewport of 400 x 300 gives 395 / 2000 = 0.1975 and 295 / 1500, about 0.1967, so the
            // height decides.
            to = qMin((port.width() - 5) / 2000.0, (port.height() - 5) / 1500.0);
            QVERIFY(qAbs(bench.Scale() - to) < 1e-6);
            return;
        }
        QVERIFY(qAbs(bench.Scale() - to) < 1e-9);
        // Menu zooms keep the view's centre. Two view pixels are allowed at the smaller of the two
        // scales, which makes 4 scene units for 0.5.
        QVERIFY(ZoomToolTest::Near(bench.SceneCentre(), centre, 2 / qMin(from, to)));
    }

    // Real keys on the main window: the standard zoom-in key, Ctrl+=, Ctrl+1
    // and Ctrl+Alt+0.
    void keys_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("Ctrl+=") << QKeySequence(Qt::CTRL + Qt::Key_Equal) << 0.5 << 1.0;
        QTest::newRow("Ctrl+1") << QKeySequence(Qt::CTRL + Qt::Key_1) << 0.5 << 1.0;
        // A second way to 100 percent besides Ctrl+1, the key shown in the menu.
        QTest::newRow("Ctrl+Alt+0") << QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_0) << 0.5 << 1.0;
        QTest::newRow("Ctrl+-") << QKeySequence(Qt::CTRL + Qt::Key_Minus) << 1.0 << 0.5;
    }
    void keys()
    {
        QFETCH(QKeySequence, key);
        QFETCH(double, from);
        QFETCH(double, to);
        ZoomBench bench;
        bench.SetScale(from);
        const QPointF centre = bench.SceneCentre();
        // An open popup would take the keys before the main window's shortcuts.
        QVERIFY(!QApplication::activePopupWidget());
        // Sent to the window and not to a widget, so the keys pass through Qt's shortcut handling
        // as typed ones do.
        QTest::keySequence(bench.window->windowHandle(), key);
        QTRY_VERIFY(qAbs(bench.Scale() - to) < 1e-9);
        QVERIFY(ZoomToolTest::Near(bench.SceneCentre(), centre, 4));
    }

    void noMainWindowNoExtraKeys()
    {
        ZoomBench bench(false);
        QVERIFY(!KLMdiArea::MainWindow());
        // The extra keys are shortcut objects that need a main window; without one, none may end
        // up on the document widget instead.
        QVERIFY(!bench.widget->findChild<QShortcut*>());
    }

    void enablingByViewAndState()
    {
        ZoomBench bench;
        QAction* zoomIn = bench.panels.menus.view.actions().first();
        // Taking the handle away has to disable the entries at once, and giving it back enables
        // them again.
        bench.adaptor->SetDocumentView(nullptr);
        QVERIFY(!zoomIn->isEnabled());
        bench.adaptor->SetDocumentView(&bench.handle);
        QVERIFY(zoomIn->isEnabled());
        // The entries follow the state as reported, with the tool inactive: the change from 0 to 3
        // disables them, the change from 3 to 2 enables them.
        bench.adaptor->DocumentStateChanged(0, 3);
        QVERIFY(!zoomIn->isEnabled());
        QVERIFY(!bench.panels.menus.view.actions().last()->isEnabled());
        bench.adaptor->DocumentStateChanged(3, 2);
        QVERIFY(zoomIn->isEnabled());
        // Without a handle every zoom does nothing.
        bench.adaptor->SetDocumentView(nullptr);
        zoomIn->trigger();
        // Still the scale set by the bench.
        QCOMPARE(bench.Scale(), 1.0);
    }

    // Alt swaps the mode while held, for an active tool and Alt or AltGr only.
    void altSwap_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("swapped");
        QTest::newRow("Alt") << true << int(Qt::Key_Alt) << true;
        QTest::newRow("AltGr") << true << int(Qt::Key_AltGr) << true;
        QTest::newRow("Shift") << true << int(Qt::Key_Shift) << false;
        QTest::newRow("inactive") << false << int(Qt::Key_Alt) << false;
    }
    void altSwap()
    {
        QFETCH(bool, active);
        QFETCH(int, key);
        QFETCH(bool, swapped);
        ZoomBench bench(false);
        if (active)
            QVERIFY(bench.Activate());
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        // Emits the hook's signal directly, so no key event and no focus is needed.
        emit hook->KeyPressed(key);
        QCOMPARE(bench.ZoomingIn(), !swapped);
        // A held key repeats its press. The second one must neither swap back nor store the
        // swapped mode as the one to return to.
        emit hook->KeyPressed(key);
        QCOMPARE(bench.ZoomingIn(), !swapped);
        emit hook->KeyReleased(key);
        // Holds in all rows: either the swap is undone or there was none.
        QVERIFY(bench.ZoomingIn());
    }

    // Alt pressed, then a drag in the swapped mode during which Alt is let
    // go: the mode of before comes back at the release.
    void altLetGoMidDrag()
    {
        ZoomBench bench(false);
        QVERIFY(bench.Activate());
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        emit hook->KeyPressed(Qt::Key_Alt);
        QVERIFY(!bench.ZoomingIn());
        QWidget* port = bench.View()->viewport();
        const QPoint at(150, 120);
        // This test uses real mouse events on the viewport instead of the Mouse helper, so that
        // Qt's record of the held buttons is right as well.
        QTest::mousePress(port, Qt::LeftButton, Qt::AltModifier, at);
        // Makes sure of the premise that the application sees the left button down while Alt is
        // let go.
        QCOMPARE(QGuiApplication::mouseButtons(), Qt::MouseButtons(Qt::LeftButton));
        QTest::mouseMove(port, at + QPoint(30, 20));
        emit hook->KeyReleased(Qt::Key_Alt);
        // The release of Alt is put off while the drag lasts, so the drag ends in the mode it
        // began in.
        QVERIFY(!bench.ZoomingIn());
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 20));
        // Zooming out ignores the size of the band: 31 x 21 pixels would give a large factor when
        // zooming in, but here the scale is halved, as by a click.
        QCOMPARE(bench.Scale(), 0.5);
        QVERIFY(bench.ZoomingIn());
    }

    // A drag ends with the tool's hold on the view: band gone, document
    // unlocked, no zoom.
    void dragEndedWithoutRelease_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("deactivated") << "deactivate";
        QTest::newRow("view change") << "view";
        QTest::newRow("tool deleted") << "delete";
    }
    void dragEndedWithoutRelease()
    {
        QFETCH(QString, how);
        ZoomBench bench(false);
        // A second tool in the same group; activating it is what deactivates the zoom tool in the
        // first row.
        ViewToolTest::RecordingTool other(QStringLiteral("Other"));
        QObject owner;
        other.Initialize(&owner);
        QVERIFY(bench.Activate());
        bench.Mouse(QEvent::GraphicsSceneMousePress, bench.SceneAt(QPoint(100, 100)));
        bench.Mouse(QEvent::GraphicsSceneMouseMove, bench.SceneAt(QPoint(200, 180)));
        // Band and lock are both there before the drag is cut off, so their absence afterwards
        // means something.
        QCOMPARE(bench.Bands(), 1);
        QVERIFY(bench.document->GetLockState());
        // In the last case the tool ends together with its adaptor, so the checks that follow use
        // only the view and the document.
        if (how == QLatin1String("deactivate"))
            QVERIFY(VNToolGroupManager::Activate(other.GetActivateAction()));
        else if (how == QLatin1String("view"))
            bench.adaptor->SetDocumentView(nullptr);
        else
            bench.adaptor.reset();
        // Compared without waiting, unlike after a release: the band must be gone when the call
        // returns.
        QCOMPARE(bench.Bands(), 0);
        QVERIFY(!bench.document->GetLockState());
        QCOMPARE(bench.Scale(), 1.0);
        // A release that arrives later changes nothing.
        bench.Mouse(QEvent::GraphicsSceneMouseRelease, bench.SceneAt(QPoint(200, 180)), Qt::NoButton);
        QCOMPARE(bench.Scale(), 1.0);
        // owner is declared after other and so destroyed before it. Still a child, other would be
        // deleted by owner although it lives on the stack.
        other.setParent(nullptr);
    }

    // Another holder's document lock does not stop zooming, and is kept.
    void zoomsWhileAnotherHolderLocks()
    {
        ZoomBench bench(false);
        QVERIFY(bench.Activate());
        // Taken by the test after the activation, so it is not the tool's own lock.
        QVERIFY(bench.document->Lock());
        bench.Drag(QPoint(100, 100), QPoint(100, 100));
        QCOMPARE(bench.Scale(), 2.0);
        // The tool may give back only a lock it took itself, so the one taken above must still be
        // there after the click.
        QVERIFY(bench.document->GetLockState());
        bench.document->Unlock();
    }

    void loupe()
    {
        ZoomBench bench(false);
        CameraView* loupe = bench.Loupe();
        QVERIFY(loupe);
        // The wheel reaches a shown loupe.
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        // The layout makes the tool's widget a child of host, which is undone at the end of the
        // test.
        layout->addWidget(bench.tool->GetToolWidget());
        bench.tool->GetToolWidget()->show();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* slider = bench.tool->GetToolWidget()->findChild<QSlider*>(QStringLiteral("m_pZoomSldr"));
        auto* spin = bench.tool->GetToolWidget()->findChild<QSpinBox*>(QStringLiteral("m_pZoomSpn"));
        QCOMPARE(slider->value(), 2);
        QCOMPARE(spin->value(), 2);
        QCOMPARE(spin->suffix(), QStringLiteral(" : 1"));
        QCOMPARE(spin->maximum(), 32);
        // A wheel turn over the loupe doubles its scale; slider and spin follow.
        const QPoint centre = loupe->rect().center();
        // 120 is one notch of an ordinary wheel, turned away from the user; it takes the scale
        // from 2 to 4.
        QWheelEvent wheel(centre, loupe->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(loupe, &wheel);
        QCOMPARE(slider->value(), 4);
        QCOMPARE(spin->value(), 4);
        // The link works from the spin box to the slider too, and for values between the
        // doublings.
        spin->setValue(7);
        QCOMPARE(slider->value(), 7);
        // host is destroyed before the bench and would delete the tool's widget with it, so the
        // widget is detached first.
        bench.tool->GetToolWidget()->setParent(nullptr);
    }

    void gridTypes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("grid");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("standard") << 1 << 1;
        QTest::newRow("lighten") << 2 << 2;
        QTest::newRow("darken") << 3 << 3;
        // An index outside the four entries, below or above, falls back to no grid.
        QTest::newRow("empty combo") << -1 << 0;
        QTest::newRow("beyond") << 4 << 0;
    }
    void gridTypes()
    {
        QFETCH(int, index);
        QFETCH(int, grid);
        ZoomBench bench(false);
        auto* combo = bench.tool->GetToolWidget()->findChild<QComboBox*>(QStringLiteral("m_pGridTypeCmb"));
        QCOMPARE(combo->count(), 4);
        // Starts from a grid other than none, so the rows that expect 0 show a real change and not
        // the initial state.
        combo->setCurrentIndex(2);
        // Called by name, because the combo box itself would never report an index such as 4.
        QMetaObject::invokeMethod(bench.tool, "GridTypeChanged", Q_ARG(int, index));
        QCOMPARE(int(bench.Loupe()->GetGridType()), grid);
    }
};

VARNEX_TEST_MAIN(tst_ZoomTool)
#include "tst_zoomtool.moc"
