// The pen on a shown view: the undo trail of one subpath, closing on the
// first node within 5 view pixels at two zooms, the rubber band's trailing
// point entering and leaving the view, Alt corners, the combination value
// with and without the Paths mode, undo while drawing, Escape and a change
// of document view mid-drawing.
#include "PathGeometryCreator.h"
#include "PathToolTestSupport.h"
#include "pathtoolsprivate/PathPenTool.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsScene>

using PathToolTest::PathBench;

namespace PathPenTest
{
struct PenBench : PathBench
{
    PenBench()
    {
        // The pen has to be chosen before its state is checked. A failed QVERIFY2 returns from the
        // constructor, so anything added after the check would be skipped.
        Choose(Pen());
        QVERIFY2(Pen()->IsActivated(), "pen not active");
    }
    // The cast is unchecked and relies on the pen being first in the list; the free pen tested at
    // the end is second.
    PathPenTool* Pen() const { return static_cast<PathPenTool*>(Tool()->GetPathsList().first()); }
    // A press and release on one spot without a move between them, which places a node with no
    // drag.
    void Click(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Shown().Press(at, modifiers);
        Shown().Release(at, modifiers);
    }
    // Texts from the oldest step on. Steps that were undone but can still be redone are counted
    // too, until a new step discards them.
    QStringList Trail() const
    {
        QStringList texts;
        for (int i = 0; i < Stack()->count(); ++i)
            texts << Stack()->text(i);
        return texts;
    }
    KLPathNodes Subpath(int path, int subpath) const { return Paths()->GetPath(path).at(subpath).first; }
    // The mouse entering or leaving the view, as the scene filter of the
    // tool sees it (the scene itself takes only its own kinds of these).
    void SendToScene(QEvent::Type type) const
    {
        QEvent event(type);
        Pen()->eventFilter(View()->scene(), &event);
    }
};
} // namespace PathPenTest

using PathPenTest::PenBench;

class tst_PathPen : public QObject
{
    Q_OBJECT
private slots:
    void undoTrail()
    {
        PenBench bench;
        bench.Click(QPointF(10, 10));
        QCOMPARE(bench.Paths()->rowCount(), 1);
        QCOMPARE(bench.Paths()->GetPathName(0), QStringLiteral("Work path"));
        QCOMPARE(bench.PathSelection()->currentIndex().row(), 0);
        QCOMPARE(bench.Subpath(0, 0).size(), 1);
        bench.Click(QPointF(50, 10));
        bench.Click(QPointF(50, 40));
        // The first click makes three steps, for the path, the subpath and the node, and the two
        // others one each: five in all.
        QCOMPARE(bench.Trail(), (QStringList{"Add work path", "Add new sub path", "Add path node", "Add path node",
                                             "Add path node"}));
        const KLPathNodes nodes = bench.Subpath(0, 0);
        QCOMPARE(nodes.size(), 3);
        // The lock and panning come back after each release.
        QVERIFY(!bench.Document()->GetLockState());
        QVERIFY(bench.View()->IsPanningAllowed());
        QVERIFY(bench.Pen()->GetCreator());

        // Undo while drawing rebuilds the creator from the model.
        bench.Stack()->undo();
        QCOMPARE(bench.Subpath(0, 0).size(), 2);
        // The creator's count has to follow the model, or the next click would build on a node
        // that the undo took away.
        QCOMPARE(bench.Pen()->GetCreator()->GetPointCount(), 2);
        bench.Click(QPointF(20, 40));
        QCOMPARE(bench.Subpath(0, 0).size(), 3);
        // The click lands on a whole view pixel, so the expected x is that pixel mapped back to
        // the scene and not the plain 20.
        QCOMPARE(bench.Subpath(0, 0).last().GetCenterPoint().x(), bench.Shown().View()->mapToScene(
                                                                       bench.Shown().ViewportAt(QPointF(20, 40))).x());

        // A second subpath of the same path has no "Add work path".
        PathBench::Key(Qt::Key_Escape, true);
        PathBench::Key(Qt::Key_Escape, false);
        QVERIFY(!bench.Pen()->GetCreator());
        // Escape ends the drawing but leaves the path current, which is why the next click adds a
        // subpath to it and no new path.
        QCOMPARE(bench.PathSelection()->currentIndex().row(), 0);
        const int steps = bench.Stack()->count();
        bench.Click(QPointF(100, 100));
        QCOMPARE(bench.Paths()->GetSubPathsCount(0), 2);
        QCOMPARE(bench.Trail().mid(steps), (QStringList{"Add new sub path", "Add path node"}));
    }

    void closing_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("viewPixels");
        QTest::addColumn<bool>("closes");
        QTest::newRow("zoom 1, 3 pixels") << 1.0 << 3 << true;
        QTest::newRow("zoom 1, 6 pixels") << 1.0 << 6 << false;
        // The distance is taken in view pixels. At zoom 4 these 4 pixels are 1 scene unit, and the
        // 8 of the next row are 2, which does not close although 2 is below 5.
        QTest::newRow("zoom 4, 4 pixels") << 4.0 << 4 << true;
        QTest::newRow("zoom 4, 8 pixels") << 4.0 << 8 << false;
    }
    void closing()
    {
        QFETCH(double, zoom);
        QFETCH(int, viewPixels);
        QFETCH(bool, closes);
        PenBench bench;
        bench.View()->Scale(zoom, QPointF(25, 25));
        // Brings the area around the nodes, from 20 to 32, into the view, so that the clicks land
        // on it at zoom 4 too.
        bench.View()->centerOn(QPointF(25, 25));
        QCoreApplication::processEvents();
        bench.Click(QPointF(20, 20));
        bench.Click(QPointF(32, 20));
        bench.Click(QPointF(32, 30));
        QCOMPARE(bench.Paths()->GetSubPathsCount(0), 1);
        const QPointF first = bench.Subpath(0, 0).first().GetCenterPoint();
        const QPoint firstInView = bench.View()->mapFromScene(first);
        // Goes through view coordinates, so the offset from the first node is the same number of
        // screen pixels at both zooms.
        const QPointF near = bench.View()->mapToScene(firstInView + QPoint(viewPixels, 0));
        bench.Click(near);
        const KLPathNodes nodes = bench.Subpath(0, 0);
        // Four nodes in both cases: the closing click adds a node as well, placed exactly on the
        // first one.
        QCOMPARE(nodes.size(), 4);
        QCOMPARE(nodes.last().GetCenterPoint() == first, closes);
        // Closing ends the drawing and drops the creator; a click further away leaves it running.
        QCOMPARE(!bench.Pen()->GetCreator(), closes);
        QCOMPARE(bench.Stack()->text(bench.Stack()->count() - 1), QStringLiteral("Add path node"));
        QVERIFY(!bench.Document()->GetLockState());
    }

    void rubberBand()
    {
        PenBench bench;
        bench.Pen()->GetRubberBandBox()->setChecked(true);
        bench.Click(QPointF(10, 10));
        // A move with no button held adds the trailing point to the creator and to the model, so
        // the subpath has two nodes after one click.
        bench.Shown().Move(QPointF(60, 30));
        PathGeometryCreator* creator = bench.Pen()->GetCreator();
        QVERIFY(creator);
        QCOMPARE(creator->GetPointCount(), 2);
        QCOMPARE(bench.Subpath(0, 0).size(), 2);
        // Leaving and entering change the subpath itself, but must not reach the undo stack.
        const int steps = bench.Stack()->count();
        bench.SendToScene(QEvent::Leave);
        // The pointer fetched above is used again, so the creator has to survive the mouse
        // leaving; it merely loses its trailing point.
        QCOMPARE(creator->GetPointCount(), 1);
        QCOMPARE(bench.Subpath(0, 0).size(), 1);
        bench.SendToScene(QEvent::Enter);
        QCOMPARE(creator->GetPointCount(), 2);
        QCOMPARE(bench.Subpath(0, 0).size(), 2);
        QCOMPARE(bench.Stack()->count(), steps);
        // The next click places the trailing point as the node.
        bench.Click(QPointF(60, 30));
        // Still two, because the trailing point already stood at (60, 30) and is not joined by
        // another node.
        QCOMPARE(bench.Subpath(0, 0).size(), 2);
        PathBench::Key(Qt::Key_Escape, true);
        PathBench::Key(Qt::Key_Escape, false);
        QVERIFY(!bench.Pen()->GetCreator());
    }

    void altCorner()
    {
        PenBench bench;
        bench.Click(QPointF(10, 10));
        // Pressing at (50, 10) and dragging to (60, 20) pulls handles out of the second node, so
        // there is something for the Alt click to reset.
        bench.Shown().Press(QPointF(50, 10));
        bench.Shown().Move(QPointF(60, 20));
        bench.Shown().Release(QPointF(60, 20));
        bench.Click(QPointF(50, 40), Qt::AltModifier);
        const KLPathNodes nodes = bench.Subpath(0, 0);
        QCOMPARE(nodes.size(), 3);
        QCOMPARE(nodes.at(2).GetInPoint(), nodes.at(2).GetCenterPoint());
        QCOMPARE(nodes.at(2).GetOutPoint(), nodes.at(2).GetCenterPoint());
        // The Alt click reaches back as well: the outgoing handle of the node before collapses
        // onto its centre, so the segment between the two leaves it without a curve.
        QCOMPARE(nodes.at(1).GetOutPoint(), nodes.at(1).GetCenterPoint());
    }

    void combination_data()
    {
        QTest::addColumn<bool>("pathsMode");
        QTest::newRow("paths mode") << true;
        QTest::newRow("paths mode off") << false;
    }
    void combination()
    {
        QFETCH(bool, pathsMode);
        PenBench bench;
        // Checked in both rows, so the difference in the stored value comes from the mode alone.
        bench.Find("m_pIntersectPBtn")->setChecked(true);
        // The mode buttons are exclusive: another one takes the check.
        if (!pathsMode)
            bench.Find("m_pShapeLayersModeBtn")->setChecked(true);
        QCOMPARE(bench.Find("m_pPathsModeBtn")->isChecked(), pathsMode);
        bench.Click(QPointF(10, 10));
        KLPathNodes nodes;
        KLPathsListModel::LogicalOp op;
        QVERIFY(bench.Paths()->GetSubPath(0, 0, nodes, op));
        // The intersect button's value 3 is stored in the Paths mode; outside it the subpath gets
        // 0 although the button was checked.
        QCOMPARE(int(op), pathsMode ? 3 : 0);
    }

    void viewChangeMidDrawing()
    {
        PenBench bench;
        // Pressed and not released, the state in which the document is locked and panning is off.
        bench.Shown().Press(QPointF(10, 10));
        QVERIFY(bench.Document()->GetLockState());
        QVERIFY(!bench.View()->IsPanningAllowed());
        // Losing the view has to undo what the press did: the creator goes, the lock is lifted and
        // panning returns without waiting for a release.
        bench.bench->Retarget(nullptr);
        QVERIFY(!bench.Pen()->GetCreator());
        QVERIFY(!bench.Document()->GetLockState());
        QVERIFY(bench.View()->IsPanningAllowed());
        // The release arrives when the pen has neither view nor creator, and must pass without
        // effect.
        bench.Shown().Release(QPointF(10, 10));
        bench.bench->Retarget(bench.Shown().widget.get());
        bench.Click(QPointF(30, 30));
        // The one-node subpath from the interrupted press stays in the path, and the new click
        // starts a second one.
        QCOMPARE(bench.Paths()->GetSubPathsCount(0), 2);
        // The view dies while drawing: nothing of it is touched afterwards.
        bench.Shown().widget.reset();
        // Choosing another tool switches the pen off, which has to work with its view already
        // deleted.
        bench.Choose(bench.Tool()->GetShapesList().first());
        QVERIFY(!bench.Pen()->IsActivated());
    }

    void freePen()
    {
        PenBench bench;
        PathSubToolBase* free = bench.Tool()->GetPathsList().at(1);
        QVERIFY(!free->GetAction()->isEnabled());
        QVERIFY(!free->GetOptionsWidget());
        QCOMPARE(free->GetSubToolKind(), 0);
        // Triggering a disabled action does nothing in Qt, so the pen remains the current tool.
        free->GetAction()->trigger();
        QCOMPARE(bench.Tool()->GetCurrentSubTool(), bench.Pen());
    }
};

VARNEX_TEST_MAIN(tst_PathPen)
#include "tst_pathpen.moc"
