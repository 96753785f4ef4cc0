// The move tool's shell: first start, the V key, the tool bar form, the
// frame around the selected layers, the cursor, the view lock of another
// tool, and the fatal path of a worker error.

#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "MoveToolTestSupport.h"
#include "OToolBoxWidget.h"

#include <QtCore/QProcess>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace
{
// Takes the first widget of that object name below the general content, or null when there is
// none, so callers need a MoveTool alive before they look.
QWidget* ShellToolBar()
{
    for (QWidget* widget : VNToolBarManager::GeneralContent()->findChildren<QWidget*>(QStringLiteral("MoveToolBar")))
        return widget;
    return nullptr;
}

// Collects the plain rectangle items of the scene. qgraphicsitem_cast compares the item's type()
// value, so other kinds of item are passed over, while any further plain rectangle would be
// counted as a frame.
QList<QGraphicsRectItem*> ShellFrames(QGraphicsScene* scene)
{
    QList<QGraphicsRectItem*> frames;
    for (QGraphicsItem* item : scene->items())
    {
        if (auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item))
            frames << rect;
    }
    return frames;
}
}

class tst_MoveToolShell : public QObject
{
    Q_OBJECT
private slots:
    void firstStartChoosesTheTool();
    void toolBarForm();
    void interfaces();
    void frameFollowsLayers_data();
    void frameFollowsLayers();
    void cursorSavedAndRestored();
    void viewLockedByAnotherTool();
    void workerErrorStopsTheApplication();
};

void tst_MoveToolShell::firstStartChoosesTheTool()
{
    // Declared before the tool, so that it is destroyed after it. The other tests here keep the
    // same order.
    ToolContainerTest::PanelFixture panels;
    MoveTool tool;
    tool.AttachToolBox(OToolBoxWidget::GetInstance());
    // Nothing in the test chooses the tool: the checked action, the explicit action and the
    // current tool bar below must all result from attaching and loading.
    tool.LoadSettings();
    QVERIFY(tool.GetActivateAction()->IsChecked());
    QCOMPARE(VNToolGroupManager::GetExplicitAction(), tool.GetActivateAction());
    QVERIFY(tool.IsActivated());
    QCOMPARE(VNToolBarManager::CurrentUID(), QStringLiteral("Move toolbar"));

    // Another tool chosen, then V: the tool button's shortcut chooses it again.
    VNActivateAction other(nullptr);
    VNToolGroupManager::Add(&other);
    QVERIFY(VNToolGroupManager::Activate(&other));
    QVERIFY(!tool.GetActivateAction()->IsChecked());
    // The sequence is handed straight to the hook, without a key event, so the test depends on no
    // focused window. The result is polled because it may need the event loop.
    KeloAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::Key_V));
    QTRY_VERIFY(tool.GetActivateAction()->IsChecked());
}

void tst_MoveToolShell::toolBarForm()
{
    ToolContainerTest::PanelFixture panels;
    MoveTool tool;
    QWidget* bar = ShellToolBar();
    QVERIFY(bar);
    QCOMPARE(bar->size(), QSize(135, 40));
    QCOMPARE(bar->windowTitle(), QStringLiteral("Move toolbar"));
    auto* grid = qobject_cast<QGridLayout*>(bar->layout());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QStringLiteral("gridLayout"));
    QCOMPARE(grid->spacing(), 0);
    int left = 0, top = 0, right = 0, bottom = 0;
    grid->getContentsMargins(&left, &top, &right, &bottom);
    QCOMPARE(QList<int>({left, top, right, bottom}), QList<int>({0, 0, 6, 0}));
    auto* label = bar->findChild<QLabel*>(QStringLiteral("m_pPictureLabelMain"));
    QVERIFY(label);
    QCOMPARE(label->minimumSize(), QSize(40, 40));
    QCOMPARE(label->maximumSize(), QSize(40, 40));
    auto* check = bar->findChild<QCheckBox*>(QStringLiteral("m_pShowTransformControls"));
    QVERIFY(check);
    QCOMPARE(check->text(), QStringLiteral("Show frame"));
    // No view and no selected layer exist here, so the box starts disabled. The frame test shows
    // it enabled once a layer is selected.
    QVERIFY(!check->isEnabled());
}

void tst_MoveToolShell::interfaces()
{
    ToolContainerTest::PanelFixture panels;
    MoveTool tool;
    // qt_metacast answers by exact string, for the class name as well as for interface
    // identifiers, so a changed identifier makes it return null and fails here.
    QVERIFY(tool.qt_metacast("MoveTool"));
    QVERIFY(tool.qt_metacast("ITool/1.0"));
    QVERIFY(tool.qt_metacast("IDocumentViewTool/1.0"));
    QVERIFY(!tool.parent());
    QVERIFY(!tool.IsActivated());
    // Without a view the tool activates and deactivates.
    QVERIFY(tool.SetActivated(true));
    // Repeating the state the tool is already in must succeed as well, not report a failure.
    QVERIFY(tool.SetActivated(true));
    QVERIFY(tool.SetActivated(false));
    QVERIFY(tool.SetDocumentView(nullptr));
}

void tst_MoveToolShell::frameFollowsLayers_data()
{
    QTest::addColumn<bool>("linkedMask");
    QTest::newRow("layer") << false;
    QTest::newRow("layer with a linked mask") << true;
}

void tst_MoveToolShell::frameFollowsLayers()
{
    QFETCH(bool, linkedMask);
    MoveToolTest::Bench bench;
    if (linkedMask)
    {
        // The document addresses the layer as 1, while the view's selection below calls it row 0.
        QVERIFY(bench.document->CreateMask(1, MoveToolTest::FullSelection(QSize(20, 10)), false));
        bench.document->SetMaskOffset(1, QPoint(50, 45));
        QVERIFY(bench.document->SetMaskLinked(1, true));
    }
    bench.SelectRows({0});
    auto* check = ShellToolBar()->findChild<QCheckBox*>(QStringLiteral("m_pShowTransformControls"));
    QVERIFY(check->isEnabled());
    check->setChecked(true);
    // The frame is the union of both areas: the layer covers 64 x 48 from the origin, the mask 20
    // x 10 from (50, 45), so its far edges are 50 + 20 = 70 and 45 + 10 = 55.
    const QRect expected = linkedMask ? QRect(0, 0, 70, 55) : QRect(0, 0, 64, 48);
    QCOMPARE(ShellFrames(bench.Scene()).size(), 1);
    QCOMPARE(ShellFrames(bench.Scene()).first()->rect().toRect(), expected);
    // A pen of width 0 is cosmetic in Qt: the line stays one pixel wide at every zoom.
    QCOMPARE(ShellFrames(bench.Scene()).first()->pen().width(), 0);

    // Both ends lie on pixel centres, so the drag is a whole step of (5, 3).
    bench.Drag(QPointF(30.5, 30.5), QPointF(35.5, 33.5));
    QCOMPARE(ShellFrames(bench.Scene()).size(), 1);
    const QRectF moved = ShellFrames(bench.Scene()).first()->sceneBoundingRect();
    // Half a unit is taken off each side to allow for rounding. The 64 x 48 frame must thus cover
    // (5.5, 3.5) to (68.5, 50.5); a frame left at the origin would end at 64 and fail.
    QVERIFY(moved.contains(QRectF(expected.translated(5, 3)).adjusted(0.5, 0.5, -0.5, -0.5)));
    // Undo reports the old positions: the frame is rebuilt there.
    bench.Stack()->undo();
    QCOMPARE(ShellFrames(bench.Scene()).size(), 1);
    // Both rectangles lose one pixel on each side before the comparison, so 64 x 48 becomes 62 x
    // 46 at (1, 1). This is containment, not equality: a frame still at the moved place fails, a
    // slightly larger one passes.
    QCOMPARE(ShellFrames(bench.Scene()).first()->sceneBoundingRect().toAlignedRect().adjusted(1, 1, -1, -1)
                 .contains(expected.adjusted(1, 1, -1, -1)),
             true);

    // Nothing selected: no frame, the box disabled; deactivation removes it.
    bench.SelectRows({});
    QVERIFY(!check->isEnabled());
    QVERIFY(ShellFrames(bench.Scene()).isEmpty());
    // The box was disabled but not unchecked, so selecting the layer again is enough to bring the
    // frame back.
    bench.SelectRows({0});
    QCOMPARE(ShellFrames(bench.Scene()).size(), 1);
    QVERIFY(bench.tool->SetActivated(false));
    QVERIFY(ShellFrames(bench.Scene()).isEmpty());
}

void tst_MoveToolShell::cursorSavedAndRestored()
{
    MoveToolTest::Bench bench(false);
    // Set before activation, because this is the shape that deactivation has to put back.
    bench.View()->setCursor(Qt::PointingHandCursor);
    QVERIFY(VNToolGroupManager::Activate(bench.tool->GetActivateAction()));
    QVERIFY(bench.tool->IsActivated());
    QCOMPARE(bench.handle.GetCursor().shape(), Qt::BitmapCursor);
    // QRect::center() rounds down for even sizes: for a pixmap 32 pixels wide it gives 15, and the
    // added one makes 16, half the width.
    QCOMPARE(bench.handle.GetCursor().hotSpot(), bench.handle.GetCursor().pixmap().rect().center() + QPoint(1, 1));
    QVERIFY(bench.tool->SetActivated(false));
    QCOMPARE(bench.handle.GetCursor().shape(), Qt::PointingHandCursor);
}

void tst_MoveToolShell::viewLockedByAnotherTool()
{
    MoveToolTest::Bench bench(false);
    QObject other;
    QVERIFY(bench.handle.Lock(&other));
    // Activation has to report the refusal and also leave the tool inactive, so that the same call
    // can succeed after the unlock.
    QVERIFY(!bench.tool->SetActivated(true));
    QVERIFY(!bench.tool->IsActivated());
    QVERIFY(bench.handle.Unlock(&other));
    QVERIFY(bench.tool->SetActivated(true));
    // Detaching the view while the tool stays active lets the second lock be met through
    // SetDocumentView instead of SetActivated.
    QVERIFY(bench.tool->SetDocumentView(nullptr));
    QVERIFY(bench.handle.Lock(&other));
    QVERIFY(!bench.tool->SetDocumentView(&bench.handle));
    QVERIFY(bench.handle.Unlock(&other));
}

// The fatal path runs in a child process: the box, then an abnormal end.
void tst_MoveToolShell::workerErrorStopsTheApplication()
{
    QProcess child;
    // The child gets a copy of the whole environment plus one variable, so it still finds its
    // libraries and display as the parent does.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MOVETOOL_FATAL_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // The child is this same executable, with the name passed as its argument.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("tst_movetoolfatal")});
    // Waits two minutes at most, and is also false when the child could not be started.
    QVERIFY(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
    QVERIFY2(output.contains(QStringLiteral("box Operation error|Unexpected error. Application will stop!")),
             qPrintable(output.right(2000)));
    // Either form of abnormal end counts: a crash, or a normal exit with a code other than 0.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    // The text must be absent, which shows that the child did not run on past the error. Only the
    // last 2000 characters go into a failure message.
    QVERIFY2(!output.contains(QStringLiteral("after the error")), qPrintable(output.right(2000)));
}

VARNEX_TEST_MAIN(tst_MoveToolShell)
#include "tst_movetoolshell.moc"
