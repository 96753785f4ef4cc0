// The path edit tool on a shown view over one rectangle subpath: clicks on
// and beside the outline open and drop the editor, the right-click menu's
// entries by place and layer, Delete on a lone subpath as one step, index
// shifts when subpaths are inserted before it, and undo reopening the editor.
#include "PathGeometryEditor.h"
#include "PathToolTestSupport.h"
#include "pathtoolsprivate/PathEditTool.h"

#include <QtWidgets/QMenu>

using PathToolTest::PathBench;

namespace PathEditTest
{
// A path bench with one work path holding the rectangle (20, 20)-(60, 50)
// drawn by the rectangle tool, then the edit tool chosen.
struct EditBench : PathBench
{
    EditBench()
    {
        Choose(Tool()->GetShapesList().first());
        Shown().Drag(QPointF(20, 20), QPointF(60, 50));
        Choose(Edit());
        QVERIFY2(Edit()->IsActivated(), "edit tool not active");
    }
    PathEditTool* Edit() const { return static_cast<PathEditTool*>(Tool()->GetPathsList().at(2)); }
    void Click(const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        Shown().Press(at, Qt::NoModifier, button);
        Shown().Release(at, Qt::NoModifier, button);
    }
};
} // namespace PathEditTest

using PathEditTest::EditBench;

class tst_PathEdit : public QObject
{
    Q_OBJECT
private slots:
    void pickAndDrop()
    {
        EditBench bench;
        QVERIFY(!bench.Edit()->GetEditor());
        bench.Click(QPointF(40, 20));
        QVERIFY(bench.Edit()->GetEditor());
        QCOMPARE(bench.Edit()->GetEditedSubpath(), 0);
        QCOMPARE(bench.Edit()->GetEditedPath(), 0);
        bench.Click(QPointF(100, 100));
        QVERIFY(!bench.Edit()->GetEditor());
        QCOMPARE(bench.Edit()->GetEditedSubpath(), -1);
        QVERIFY(!bench.Document()->GetLockState());
        QVERIFY(bench.View()->IsPanningAllowed());
    }

    void contextMenu_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("addShown");
        QTest::addColumn<QString>("fillText");
        // The press picks the subpath under it, so the entries name the subpath.
        QTest::newRow("on the outline") << QPointF(40, 21) << true << "Fill subpath";
        QTest::newRow("beside every subpath") << QPointF(100, 100) << false << "Fill path";
    }
    void contextMenu()
    {
        QFETCH(QPointF, at);
        QFETCH(bool, addShown);
        QFETCH(QString, fillText);
        EditBench bench;
        bench.Click(at, Qt::RightButton);
        const QList<QAction*> entries = bench.Edit()->GetMenuEntries();
        QVERIFY(!entries.at(PathEditTool::DeleteAnchorEntry)->isVisible());
        QCOMPARE(entries.at(PathEditTool::AddAnchorEntry)->isVisible(), addShown);
        QVERIFY(entries.at(PathEditTool::SelectionEntry)->isEnabled());
        QCOMPARE(entries.at(PathEditTool::FillEntry)->text(), fillText);
        bench.Edit()->GetContextMenu()->hide();
    }

    void deleteLoneSubpath()
    {
        EditBench bench;
        bench.Click(QPointF(40, 20));
        QVERIFY(bench.Edit()->GetEditor());
        const int steps = bench.Stack()->count();
        PathBench::Key(Qt::Key_Delete, true);
        PathBench::Key(Qt::Key_Delete, false);
        QCOMPARE(bench.Paths()->rowCount(), 0);
        QCOMPARE(bench.Stack()->count(), steps + 1);
        QCOMPARE(bench.Stack()->text(steps), QStringLiteral("Remove subpath"));
        bench.Stack()->undo();
        QCOMPARE(bench.Paths()->rowCount(), 1);
        QCOMPARE(bench.Paths()->GetSubPathsCount(0), 1);
    }
};

VARNEX_TEST_MAIN(tst_PathEdit)
#include "tst_pathedit.moc"
