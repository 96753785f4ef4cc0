// The ruler over a shown document at scale 1, driven by the mouse on the
// view's window: drags and their labels, a click without a move, a refused
// document lock, Shift snapping, the Alt vertex, dragging the line, records
// per document across switches, "Clear" and closed documents, the lock and
// shortcuts given back, and straightening with undo.
#include "ControlNode.h"
#include "KLMdiArea.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "ViewToolMouseSupport.h"
#include "colorpickerprivate/Ruler_p.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

namespace RulerToolTest
{
using ViewToolMouse::Centre;

// Adds readers for the ruler's visible state to the common tool bench: the texts and buttons of
// its bar, and the items it puts into the view's scene. The tests judge the ruler through these
// and the document's lock, so its inner records can change freely as long as what is shown stays
// the same.
struct RulerBench : ViewToolMouse::ToolBench<RulerPrivate>
{
    explicit RulerBench(const QSize& size = QSize(200, 150))
        : ToolBench(size)
    {
    }
    QString Label(const char* name) const
    {
        auto* label = tool->GetToolBar()->findChild<QLabel*>(QLatin1String(name));
        // A wrong name gives a text that is neither empty nor a number, so the comparison fails
        // with a readable value instead of crashing on null.
        return label ? label->text() : QStringLiteral("missing");
    }
    // x1, y1, x2, y2, length, angle.
    QStringList Labels() const
    {
        return {Label("m_pX1PosLbl"), Label("m_pY1PosLbl"), Label("m_pX2PosLbl"),
                Label("m_pY2PosLbl"), Label("m_pLenLbl"),   Label("m_pAngleLbl")};
    }
    QToolButton* Button(const char* name) const
    {
        // Null when the bar has no such button. The callers use the result without a check, so the
        // name must exist in the form.
        return tool->GetToolBar()->findChild<QToolButton*>(QLatin1String(name));
    }
    bool ButtonsEnabled() const
    {
        return Button("m_pClearBtn")->isEnabled() && Button("m_pStraightenBtn")->isEnabled();
    }
    // Not the opposite of ButtonsEnabled: with one button on and one off both return false. Asking
    // for the expected state by its own method makes such a mixed state fail either way.
    bool ButtonsDisabled() const
    {
        return !Button("m_pClearBtn")->isEnabled() && !Button("m_pStraightenBtn")->isEnabled();
    }
    QList<ControlNode*> Nodes() const
    {
        QList<ControlNode*> nodes;
        // The scene also holds the line and, with an angle, the vertex marker, so the type is
        // checked before the cast. The order of the result is the scene's, so callers look for a
        // node by its place and not by its index.
        for (QGraphicsItem* item : shown->Scene()->items())
        {
            if (item->type() == ControlNode::Type)
                nodes << static_cast<ControlNode*>(item);
        }
        return nodes;
    }
    // Counts all items in the scene: 0 without a ruler, 3 for two end nodes and their line, and 4
    // once a vertex marker is added.
    int Items() const { return shown->Scene()->items().size(); }
    void Measure(const QPoint& from, const QPoint& to)
    {
        // Pixel numbers are turned into the centres of these pixels, the same places where the end
        // nodes are expected to sit.
        shown->Drag(Centre(from.x(), from.y()), Centre(to.x(), to.y()));
    }
    bool Locked() const { return shown->document->GetLockState(); }
};

QStringList NoLabels()
{
    return {QString(), QString(), QString(), QString(), QString(), QString()};
}

// Gives the six texts in the order of Labels(). Length and angle are passed as text, so the two
// decimals are compared exactly; the degree sign and the space before it are added here.
QStringList Expected(int x1, int y1, int x2, int y2, const char* length, const char* angle)
{
    return {QString::number(x1), QString::number(y1), QString::number(x2), QString::number(y2),
            QLatin1String(length), QString::fromUtf8(angle) + QStringLiteral(" \u00B0")};
}
} // namespace RulerToolTest

using RulerToolTest::Expected;
using RulerToolTest::RulerBench;
using ViewToolMouse::Centre;

// The tests drive the ruler by mouse on a shown view and then compare labels, buttons, scene items
// and lock together. Checking them side by side matters, because a drag that ends in an unusual
// way could reset one of them and leave another behind.
class tst_RulerTool : public QObject
{
    Q_OBJECT
private slots:
    void formAndButton()
    {
        RulerBench bench;
        QWidget* bar = bench.tool->GetToolBar();
        QCOMPARE(bar->objectName(), QStringLiteral("RulerToolBar"));
        QCOMPARE(bar->windowTitle(), QStringLiteral("Ruler toolbar"));
        QCOMPARE(bar->size(), QSize(652, 42));
        // Both buttons need a ruler to work on, so they start disabled and the labels start empty.
        QVERIFY(bench.ButtonsDisabled());
        QCOMPARE(bench.Button("m_pStraightenBtn")->toolTip(), QStringLiteral("Straighten and crop the image"));
        QCOMPARE(bench.Button("m_pClearBtn")->toolTip(), QStringLiteral("Clear ruler points"));
        QCOMPARE(bench.Labels(), RulerToolTest::NoLabels());
        QVERIFY(!bench.tool->GetToolWidget());
        QCOMPARE(bench.tool->GetToolButtonPosition(), 12);
        QCOMPARE(bench.tool->GetToolButton()->defaultAction()->text(), QStringLiteral("Ruler tool"));
        QVERIFY(!bench.tool->GetToolButton()->isChecked());
        QVERIFY(bench.Activate());
        const QCursor cursor = bench.shown->View()->cursor();
        QCOMPARE(cursor.hotSpot(), QPoint(7, 7));
    }

    void drags_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QStringList>("labels");
        // The steps are 3 across and 4 down, so the length is the root of 9 + 16, which is 5, and
        // the angle is atan(4 / 3), or 53.13. Since y grows downwards, positive angles point down.
        QTest::newRow("3-4-5") << QPoint(10, 10) << QPoint(13, 14) << Expected(10, 10, 13, 14, "5.00", "53.13");
        QTest::newRow("left to right") << QPoint(10, 10) << QPoint(30, 10) << Expected(10, 10, 30, 10, "20.00", "0.00");
        // The sign matters: a line pointing exactly left is shown as -180, not 180. The Shift rows
        // further down expect the same.
        QTest::newRow("right to left") << QPoint(30, 10) << QPoint(10, 10)
                                       << Expected(30, 10, 10, 10, "20.00", "-180.00");
        QTest::newRow("straight up") << QPoint(10, 40) << QPoint(10, 10) << Expected(10, 40, 10, 10, "30.00", "-90.00");
        QTest::newRow("straight down") << QPoint(10, 10) << QPoint(10, 40) << Expected(10, 10, 10, 40, "30.00", "90.00");
        // 10 across and 10 up give a length of 14.14, the root of 200, and a negative angle
        // because the line rises.
        QTest::newRow("up and right") << QPoint(10, 20) << QPoint(20, 10)
                                      << Expected(10, 20, 20, 10, "14.14", "-45.00");
    }
    void drags()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QStringList, labels);
        RulerBench bench;
        QVERIFY(bench.Activate());
        // The drag is split into its three steps, so that the lock can be checked while the button
        // is still down.
        bench.shown->Press(Centre(from.x(), from.y()));
        // The press holds the lock and keeps the shortcuts off until the release.
        QVERIFY(bench.Locked());
        bench.shown->Move(Centre(to.x(), to.y()));
        bench.shown->Release(Centre(to.x(), to.y()));
        QVERIFY(!bench.Locked());
        QCOMPARE(bench.Labels(), labels);
        QVERIFY(bench.ButtonsEnabled());
        // Two end nodes on their pixels' centres, the line between them.
        const QList<ControlNode*> nodes = bench.Nodes();
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(bench.Items(), 3);
        // Compared without regard to order, since the scene does not say which node is end point
        // 1.
        QList<QPointF> places{nodes.at(0)->scenePos(), nodes.at(1)->scenePos()};
        QVERIFY(places.contains(Centre(from.x(), from.y())));
        QVERIFY(places.contains(Centre(to.x(), to.y())));
    }

    void clickWithoutMoveLeavesNothing()
    {
        RulerBench bench;
        QVERIFY(bench.Activate());
        // Press and release on one pixel would make a ruler of length 0. It is dropped entirely:
        // no labels, no items, no enabled buttons and no lock left behind.
        bench.Measure(QPoint(20, 20), QPoint(20, 20));
        QCOMPARE(bench.Labels(), RulerToolTest::NoLabels());
        QVERIFY(bench.ButtonsDisabled());
        QCOMPARE(bench.Items(), 0);
        QVERIFY(!bench.Locked());
    }

    void refusedLockStartsNothing()
    {
        RulerBench bench;
        QVERIFY(bench.Activate());
        // The test takes the lock itself, so the ruler's own attempt on the press is refused.
        QVERIFY(bench.shown->document->Lock());
        bench.Measure(QPoint(20, 20), QPoint(40, 30));
        QCOMPARE(bench.Labels(), RulerToolTest::NoLabels());
        QCOMPARE(bench.Items(), 0);
        // The other holder's lock stays.
        QVERIFY(bench.Locked());
        // The lock is given back by the one who took it. That this succeeds also shows that the
        // ruler did not release a lock it never got.
        QVERIFY(bench.shown->document->Unlock());
    }

    // Snapping is not to the nearest multiple of 45 degrees. 150 is 15 away from the diagonal and
    // 30 from the horizontal, yet it becomes horizontal, while 140 becomes diagonal. The
    // diagonal's range therefore ends somewhere between the two, and these two rows hold that
    // border.
    void shiftSnaps_data()
    {
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<QString>("angle");
        QTest::addColumn<bool>("diagonal");
        // Seen from end point 1 at (100, 100), up and to the left.
        QTest::newRow("150 degrees: horizontal") << QPointF(65.5, 80.5) << QStringLiteral("-180.00 \u00B0") << false;
        // The target lies in pixel (70, 75), which is 30 left of and 25 above (100, 100). That is
        // about 140 degrees, and the diagonal up to the left reads -135 in the label.
        QTest::newRow("140 degrees: diagonal") << QPointF(70.5, 75.5) << QStringLiteral("-135.00 \u00B0") << true;
        // 5 to the left and 30 up is about 99.5 degrees, close enough to the vertical to be drawn
        // straight up, which reads -90.
        QTest::newRow("100 degrees: vertical") << QPointF(95.5, 70.5) << QStringLiteral("-90.00 \u00B0") << false;
        QTest::newRow("10 degrees: horizontal") << QPointF(140.5, 93.5) << QStringLiteral("0.00 \u00B0") << false;
    }
    void shiftSnaps()
    {
        QFETCH(QPointF, target);
        QFETCH(QString, angle);
        QFETCH(bool, diagonal);
        RulerBench bench;
        QVERIFY(bench.Activate());
        // A plain horizontal ruler first, so that the Shift drag starts on end node 2 and moves it
        // instead of beginning a new line.
        bench.Measure(QPoint(100, 100), QPoint(120, 100));
        bench.shown->Drag(Centre(120, 100), target, Qt::ShiftModifier);
        const QStringList labels = bench.Labels();
        QCOMPARE(labels.at(5), angle);
        // End point 1 is the fixed centre of the snapping and must not move.
        QCOMPARE(labels.mid(0, 2), (QStringList{"100", "100"}));
        // On a diagonal both distances from (100, 100) must be the same number of whole pixels; a
        // point only near the diagonal would fail.
        if (diagonal)
            QCOMPARE(100 - labels.at(2).toInt(), 100 - labels.at(3).toInt());
        // The node sits on the snapped pixel's centre.
        const QPointF node2 = Centre(labels.at(2).toInt(), labels.at(3).toInt());
        bool found = false;
        for (ControlNode* node : bench.Nodes())
            found = found || node->scenePos() == node2;
        QVERIFY(found);
    }

    void altPressMakesOneVertex()
    {
        RulerBench bench;
        QVERIFY(bench.Activate());
        bench.Measure(QPoint(50, 50), QPoint(80, 50));
        // Alt on end node 2 leaves the vertex there; node 2 goes on up.
        bench.shown->Press(Centre(80, 50), Qt::AltModifier);
        bench.shown->Move(Centre(80, 20), Qt::AltModifier);
        bench.shown->Release(Centre(80, 20), Qt::AltModifier);
        // With a vertex the length is the sum of both arms, 30 + 30. The angle is the one between
        // them: from (80, 50) one arm points left and the other up, which makes 90 degrees.
        QCOMPARE(bench.Labels(), Expected(50, 50, 80, 20, "60.00", "90.00"));
        // One item more than a plain ruler has: the vertex marker.
        QCOMPARE(bench.Items(), 4);
        // A second Alt press on node 1 moves neither the vertex nor its marker.
        bench.shown->Press(Centre(50, 50), Qt::AltModifier);
        // Only end point 1 moves. Its arm grows to 42.43, the root of 1800, so the sum with the
        // other arm is 72.43. The label gives the smaller angle between the arms, 360 - 225 = 135.
        bench.shown->Move(Centre(50, 80), Qt::AltModifier);
        bench.shown->Release(Centre(50, 80), Qt::AltModifier);
        QCOMPARE(bench.Items(), 4);
        // Arms (-30, 30) and (0, -30) from (80, 50): 225 degrees on screen.
        QCOMPARE(bench.Labels(), Expected(50, 80, 80, 20, "72.43", "135.00"));
        // Releasing an end node on the marker's circle ends the angle.
        bench.shown->Drag(Centre(50, 80), Centre(80, 50));
        QCOMPARE(bench.Items(), 3);
        // End point 1 now sits where the vertex was, so a plain line from (80, 50) straight up to
        // (80, 20) remains. Its angle is again measured from the horizontal and not between two
        // arms.
        QCOMPARE(bench.Labels(), Expected(80, 50, 80, 20, "30.00", "-90.00"));
    }

    void draggingTheLineMovesEverything()
    {
        RulerBench bench;
        QVERIFY(bench.Activate());
        bench.Measure(QPoint(50, 50), QPoint(90, 70));
        const QStringList before = bench.Labels();
        // The middle of the line between the centres (50.5, 50.5) and (90.5, 70.5). It is well
        // away from both end nodes, so the press takes the line itself.
        bench.shown->Press(QPointF(70.5, 60.5));
        QVERIFY(bench.Locked());
        bench.shown->Move(QPointF(75.5, 57.5));
        // Two moves of (5, -3) and (5, -2) must add up to (10, -5). Applying the whole distance
        // from the press on each move would shift the line too far.
        bench.shown->Move(QPointF(80.5, 55.5));
        bench.shown->Release(QPointF(80.5, 55.5));
        QVERIFY(!bench.Locked());
        // Whole pixels only: (+10, -5).
        const QStringList after = bench.Labels();
        QCOMPARE(after.mid(0, 4), (QStringList{"60", "45", "100", "65"}));
        // Both ends move by the same amount, so length and angle may not change.
        QCOMPARE(after.mid(4), before.mid(4));
    }

    void recordsFollowTheDocuments()
    {
        RulerBench bench;
        // A second document with no ruler of its own, opened in the same fixture.
        ViewToolMouse::ShownView other(bench.fixture, QSize(200, 150));
        QVERIFY(bench.Activate());
        bench.Measure(QPoint(10, 10), QPoint(13, 14));
        const QStringList first = bench.Labels();
        // Switching takes the graphics out of the old scene and shows the state of the new
        // document, which is empty. The first record must be kept meanwhile, as the switch back
        // proves.
        bench.Retarget(other.widget.get());
        QCOMPARE(bench.Labels(), RulerToolTest::NoLabels());
        QVERIFY(bench.ButtonsDisabled());
        QCOMPARE(bench.Items(), 0);
        QCOMPARE(other.Scene()->items().size(), 0);
        bench.Retarget(bench.shown->widget.get());
        QCOMPARE(bench.Labels(), first);
        QCOMPARE(bench.Items(), 3);
        // Deactivated, the graphics go and the record stays.
        QVERIFY(bench.tool->SetActivated(false));
        QCOMPARE(bench.Items(), 0);
        QVERIFY(bench.tool->SetActivated(true));
        QCOMPARE(bench.Labels(), first);
        // "Clear" forgets only the current document's record.
        bench.Retarget(other.widget.get());
        bench.Measure(QPoint(20, 20), QPoint(40, 20));
        QTest::mouseClick(bench.Button("m_pClearBtn"), Qt::LeftButton);
        QCOMPARE(bench.Labels(), RulerToolTest::NoLabels());
        QVERIFY(bench.ButtonsDisabled());
        QCOMPARE(other.Scene()->items().size(), 0);
        bench.Retarget(other.widget.get());
        // Targeting the same view again would bring back a record that was only hidden, so an
        // empty scene shows that "Clear" really removed it.
        QCOMPARE(bench.Items(), 0);
        bench.Retarget(bench.shown->widget.get());
        QCOMPARE(bench.Labels(), first);
    }

    void closedDocumentTakesItsRecord()
    {
        RulerBench bench;
        QVERIFY(bench.Activate());
        bench.Measure(QPoint(10, 10), QPoint(13, 14));
        // Kept for the release further down. The tool lets go of the view first, then the view of
        // the document, and only then is the document released, so neither is left holding it.
        KLDocumentInterface* old = bench.shown->document;
        bench.Retarget(nullptr);
        bench.shown->View()->SetDocument(nullptr);
        KLDocumentFactory::Instance()->Release(old);
        // A new document, perhaps where the old one was, starts without one.
        for (int i = 0; i < 4; ++i)
        {
            // Several rounds make it more likely that a new document gets the address of a
            // released one. A record still kept under that address would then show up in the
            // labels.
            KLDocumentInterface* fresh = bench.fixture.CreateWithLayers(QSize(200, 150), {0xFF000000u});
            bench.shown->View()->SetDocument(fresh);
            bench.Retarget(bench.shown->widget.get());
            QCOMPARE(bench.Labels(), RulerToolTest::NoLabels());
            QCOMPARE(bench.Items(), 0);
            bench.Retarget(nullptr);
            bench.shown->View()->SetDocument(nullptr);
            KLDocumentFactory::Instance()->Release(fresh);
        }
        // The pointer names a document that is already released, so it is cleared before the bench
        // is torn down.
        bench.shown->document = nullptr;
    }

    void dragEndsGiveTheLockBack_data()
    {
        QTest::addColumn<int>("end");
        // The numbers choose how the drag is cut off below: 0 turns the tool off, 1 moves it to
        // the other view, and 2 leaves it without a view.
        QTest::newRow("deactivation") << 0;
        QTest::newRow("view switch") << 1;
        QTest::newRow("no view") << 2;
    }
    void dragEndsGiveTheLockBack()
    {
        QFETCH(int, end);
        RulerBench bench;
        ViewToolMouse::ShownView other(bench.fixture, QSize(200, 150));
        QVERIFY(bench.Activate());
        bench.shown->Press(Centre(30, 30));
        bench.shown->Move(Centre(40, 30));
        QVERIFY(bench.Locked());
        // The mouse button is still down here. The lock has to be given back by the interruption
        // itself, because a release that comes later can no longer be counted on.
        if (end == 0)
            QVERIFY(bench.tool->SetActivated(false));
        else
            bench.Retarget(end == 1 ? other.widget.get() : nullptr);
        QVERIFY(!bench.Locked());
        // A drag that is cut off must not go on in the new view, so the other document is not
        // locked either.
        QVERIFY(!other.document->GetLockState());
        // The late release finds no drag to finish and must leave the lock as it is.
        bench.shown->Release(Centre(40, 30));
        QVERIFY(!bench.Locked());
    }

    void straightenTurnsAndCrops()
    {
        RulerBench bench(QSize(1000, 800));
        QVERIFY(bench.Activate());
        bench.Measure(QPoint(300, 300), QPoint(350, 300));
        // End point 2 at 10 degrees counter-clockwise, as near as pixels go.
        ControlNode* node2 = nullptr;
        // Found by its place, since the scene's order does not tell the two end nodes apart.
        for (ControlNode* node : bench.Nodes())
        {
            if (node->scenePos() == Centre(350, 300))
                node2 = node;
        }
        QVERIFY(node2);
        // tan 10 degrees is about 0.1763, and 1000 / 5671 comes to the same, so the label reads
        // -10.00. The point lies far outside the document, so the node is moved directly instead
        // of with the mouse; its new position must still reach the label.
        node2->setPos(Centre(300 + 5671, 300 - 1000));
        QCOMPARE(bench.Label("m_pAngleLbl"), QStringLiteral("-10.00 \u00B0"));
        KeloUndoStack* stack = bench.shown->View()->GetHistory();
        const int before = stack->count();
        QTest::mouseClick(bench.Button("m_pStraightenBtn"), Qt::LeftButton);
        // Turning and cropping must be one command, so that a single undo takes both back.
        QCOMPARE(stack->count(), before + 1);
        QCOMPARE(stack->undoText(), QStringLiteral("Straighten"));
        // The largest upright 5:4 rectangle in a 1000 by 800 image turned by 10 degrees has the
        // scale 800 / (1000 sin 10 + 800 cos 10), about 0.832. That gives 832.0 by 665.6, cut to
        // whole pixels.
        QCOMPARE(bench.shown->document->GetSize(), QSize(832, 665));
        QCOMPARE(bench.Labels(), RulerToolTest::NoLabels());
        QVERIFY(bench.ButtonsDisabled());
        stack->undo();
        QCOMPARE(bench.shown->document->GetSize(), QSize(1000, 800));
        // The document's size alone would not show that the pixels came back, so the layer's own
        // image is checked as well.
        const KLDocumentInterface::Image* layer = bench.shown->document->GetLayerImage(1);
        QVERIFY(layer);
        QCOMPARE(layer->GetWidth(), 1000);
    }

    // The three lines read 0, -180 and -90 degrees. All are already level or upright, so there is
    // nothing to turn, although only the first has the angle 0.
    void straightenAtZeroPushesNothing_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("left to right") << QPoint(300, 300) << QPoint(500, 300);
        QTest::newRow("right to left") << QPoint(500, 300) << QPoint(300, 300);
        QTest::newRow("vertical") << QPoint(300, 500) << QPoint(300, 300);
    }
    void straightenAtZeroPushesNothing()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        RulerBench bench(QSize(1000, 800));
        QVERIFY(bench.Activate());
        bench.Measure(from, to);
        KeloUndoStack* stack = bench.shown->View()->GetHistory();
        const int before = stack->count();
        QTest::mouseClick(bench.Button("m_pStraightenBtn"), Qt::LeftButton);
        QCOMPARE(stack->count(), before);
        QCOMPARE(bench.shown->document->GetSize(), QSize(1000, 800));
        // The ruler is used up even when no command is pushed: labels, buttons and items end up as
        // after a real straightening.
        QCOMPARE(bench.Labels(), RulerToolTest::NoLabels());
        QVERIFY(bench.ButtonsDisabled());
        QCOMPARE(bench.Items(), 0);
    }
};

VARNEX_TEST_MAIN(tst_RulerTool)
#include "tst_rulertool.moc"
