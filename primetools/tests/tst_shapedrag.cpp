// Shape drags on a shown view: the outline added as a new work path or as
// the next subpath of the current path with its undo steps, the preview,
// Space moving the shape, Shift toggled mid-drag, Escape during and outside
// a drag, a refused view lock, and drags ended by deactivation, a change of
// document view and the view's destruction.
#include "KLPathElement.h"
#include "PathStrokeItem.h"
#include "PathToolTestSupport.h"
#include "pathtoolsprivate/RectanglePathTool.h"
#include "pathtoolsprivate/ShapePathToolBase.h"

#include <QtWidgets/QGraphicsScene>

using PathToolTest::PathBench;

namespace ShapeDragTest
{
// A path bench with the rectangle tool chosen.
struct RectBench : PathBench
{
    RectBench()
    {
        Choose(Rect());
        QVERIFY2(Rect()->IsActivated(), "rectangle tool not active");
    }
    ShapePathToolBase* Rect() const { return static_cast<ShapePathToolBase*>(Tool()->GetShapesList().first()); }
    // The bounds of the last subpath of the path.
    QRectF SubpathBounds(int path, int subpath) const
    {
        return ConvertFrom(Paths()->GetPath(path).at(subpath).first).boundingRect();
    }
};
} // namespace ShapeDragTest

using ShapeDragTest::RectBench;

class tst_ShapeDrag : public QObject
{
    Q_OBJECT
private slots:
    void newWorkPathThenNextSubpath()
    {
        RectBench bench;
        QCOMPARE(bench.Paths()->rowCount(), 0);
        bench.Shown().Drag(QPointF(10, 10), QPointF(40, 30));
        QCOMPARE(bench.Paths()->rowCount(), 1);
        QCOMPARE(bench.Paths()->GetPathName(0), QStringLiteral("Work path"));
        QCOMPARE(bench.Paths()->GetSubPathsCount(0), 1);
        QVERIFY(PathToolTest::NearlyEqual(bench.SubpathBounds(0, 0), QRectF(10, 10, 30, 20), 1.01));
        QCOMPARE(bench.Stack()->count(), 1);
        QCOMPARE(bench.Stack()->text(0), QStringLiteral("Add rect subpath"));
        QCOMPARE(bench.PathSelection()->currentIndex().row(), 0);
        QVERIFY(bench.PathSelection()->isRowSelected(0, QModelIndex()));
        QVERIFY(!bench.Rect()->GetPreview());
        QVERIFY(bench.View()->IsPanningAllowed());

        // With the path current the next shape is its next subpath, one step.
        bench.Shown().Drag(QPointF(50, 50), QPointF(70, 60));
        QCOMPARE(bench.Paths()->rowCount(), 1);
        QCOMPARE(bench.Paths()->GetSubPathsCount(0), 2);
        QCOMPARE(bench.Stack()->count(), 2);
        QCOMPARE(bench.Stack()->text(1), QStringLiteral("Add rect subpath"));

        bench.Stack()->undo();
        QCOMPARE(bench.Paths()->GetSubPathsCount(0), 1);
        // One undo takes away both the work path and its subpath.
        bench.Stack()->undo();
        QCOMPARE(bench.Paths()->rowCount(), 0);
        bench.Stack()->redo();
        QCOMPARE(bench.Paths()->rowCount(), 1);
        QCOMPARE(bench.Paths()->GetSubPathsCount(0), 1);
    }

    void combinationValue()
    {
        RectBench bench;
        bench.Find("m_pSubtractPBtn")->setChecked(true);
        bench.Shown().Drag(QPointF(10, 10), QPointF(40, 30));
        KLPathNodes nodes;
        KLPathsListModel::LogicalOp op;
        QVERIFY(bench.Paths()->GetSubPath(0, 0, nodes, op));
        QCOMPARE(int(op), 2);
    }

    void clickAddsZeroSize()
    {
        RectBench bench;
        bench.Shown().Drag(QPointF(20, 20), QPointF(20, 20));
        QCOMPARE(bench.Paths()->rowCount(), 1);
        QCOMPARE(bench.Paths()->GetSubPathsCount(0), 1);
        QCOMPARE(bench.SubpathBounds(0, 0).size(), QSizeF(0, 0));
    }

    void spaceMovesShiftConstrains()
    {
        RectBench bench;
        ViewToolMouse::ShownView& shown = bench.Shown();
        shown.Press(QPointF(10, 10));
        shown.Move(QPointF(30, 20));
        QVERIFY(bench.Rect()->GetPreview());
        QCOMPARE(bench.Rect()->GetPreview()->scene(), bench.View()->scene());
        QVERIFY(!bench.View()->IsPanningAllowed());
        const QRectF before = bench.Rect()->GetPreview()->path().boundingRect();

        // Shift mid-drag squares the preview at once, its release frees it.
        PathBench::Key(Qt::Key_Shift, true);
        const QRectF square = bench.Rect()->GetPreview()->path().boundingRect();
        QCOMPARE(square.width(), square.height());
        PathBench::Key(Qt::Key_Shift, false);
        QCOMPARE(bench.Rect()->GetPreview()->path().boundingRect(), before);

        // Space moves the whole shape; after it, resizing resumes.
        PathBench::Key(Qt::Key_Space, true);
        shown.Move(QPointF(50, 40));
        PathBench::Key(Qt::Key_Space, false);
        shown.Move(QPointF(60, 45));
        shown.Release(QPointF(60, 45));
        QVERIFY(PathToolTest::NearlyEqual(bench.SubpathBounds(0, 0), QRectF(30, 30, 30, 15), 1.01));
    }

    void escape()
    {
        RectBench bench;
        ViewToolMouse::ShownView& shown = bench.Shown();
        shown.Press(QPointF(10, 10));
        shown.Move(QPointF(30, 20));
        PathBench::Key(Qt::Key_Escape, true);
        PathBench::Key(Qt::Key_Escape, false);
        QVERIFY(!bench.Rect()->GetPreview());
        shown.Release(QPointF(30, 20));
        QCOMPARE(bench.Paths()->rowCount(), 0);
        QCOMPARE(bench.Stack()->count(), 0);
        QVERIFY(bench.View()->IsPanningAllowed());

        // Outside a drag it clears the path selection: the next shape starts
        // a new work path.
        shown.Drag(QPointF(10, 10), QPointF(30, 20));
        QCOMPARE(bench.PathSelection()->currentIndex().row(), 0);
        PathBench::Key(Qt::Key_Escape, true);
        PathBench::Key(Qt::Key_Escape, false);
        QVERIFY(!bench.PathSelection()->currentIndex().isValid());
        shown.Drag(QPointF(10, 10), QPointF(30, 20));
        QCOMPARE(bench.Paths()->rowCount(), 2);
        QCOMPARE(bench.PathSelection()->currentIndex().row(), 1);
    }

    void lockRefused()
    {
        RectBench bench;
        QObject other;
        QVERIFY(bench.bench->handle.Lock(&other));
        bench.Shown().Press(QPointF(10, 10));
        QVERIFY(!bench.Rect()->GetPreview());
        QVERIFY(!bench.Rect()->IsDragging());
        QVERIFY(bench.View()->IsPanningAllowed());
        bench.Shown().Release(QPointF(30, 20));
        QCOMPARE(bench.Paths()->rowCount(), 0);
        bench.bench->handle.Unlock(&other);
    }

    void deactivatedMidDrag()
    {
        RectBench bench;
        bench.Shown().Press(QPointF(10, 10));
        bench.Shown().Move(QPointF(30, 20));
        QVERIFY(bench.Rect()->IsDragging());
        bench.Choose(bench.Tool()->GetShapesList().at(2));
        QVERIFY(!bench.Rect()->IsActivated());
        QVERIFY(!bench.Rect()->GetPreview());
        QVERIFY(!bench.Rect()->IsDragging());
        // Panning comes back with the view lock.
        QVERIFY(bench.View()->IsPanningAllowed());
        QVERIFY(!(bench.bench->handle.GetState() & 1));
        bench.Shown().Release(QPointF(30, 20));
        QCOMPARE(bench.Paths()->rowCount(), 0);
    }

    void viewChangeMidDrag()
    {
        RectBench bench;
        QGraphicsScene* scene = bench.View()->scene();
        const int items = scene->items().size();
        bench.Shown().Press(QPointF(10, 10));
        bench.Shown().Move(QPointF(30, 20));
        QCOMPARE(scene->items().size(), items + 1);
        bench.bench->Retarget(nullptr);
        QVERIFY(!bench.Rect()->GetPreview());
        QVERIFY(!bench.Rect()->IsDragging());
        QCOMPARE(scene->items().size(), items);
        QVERIFY(bench.View()->IsPanningAllowed());
        bench.bench->Retarget(bench.Shown().widget.get());
        bench.Shown().Drag(QPointF(10, 10), QPointF(30, 20));
        QCOMPARE(bench.Paths()->rowCount(), 1);
    }

    // The view and its scene die with the preview on it; the next drag and
    // the deactivation touch nothing of them.
    void viewDestroyedMidDrag()
    {
        RectBench bench;
        bench.Shown().Press(QPointF(10, 10));
        bench.Shown().Move(QPointF(30, 20));
        QVERIFY(bench.Rect()->GetPreview());
        bench.Shown().widget.reset();
        bench.Choose(bench.Tool()->GetShapesList().at(1));
        QVERIFY(!bench.Rect()->GetPreview());
        bench.Choose(bench.Rect());
        QVERIFY(bench.Rect()->IsActivated() || !bench.Rect()->GetDocument());
    }
};

VARNEX_TEST_MAIN(tst_ShapeDrag)
#include "tst_shapedrag.moc"
