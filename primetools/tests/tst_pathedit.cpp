// The path edit tool on a shown view over one rectangle subpath: clicks on
// and beside the outline open and drop the editor, the right-click menu's
// entries by place, layer kind, mask and locks, Delete on a lone subpath as
// one step, the step each gesture on the editor records, undo reopening the
// editor, and index shifts when subpaths are inserted or removed before it.
#include "PathGeometryEditor.h"
#include "TestAdjustment.h"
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
    // The order matters: the rectangle tool has to draw the subpath before the edit tool is
    // chosen, so each test starts with the edit tool active over an existing outline and no editor
    // open.
    EditBench()
    {
        Choose(Tool()->GetShapesList().first());
        Shown().Drag(QPointF(20, 20), QPointF(60, 50));
        Choose(Edit());
        QVERIFY2(Edit()->IsActivated(), "edit tool not active");
    }
    // The cast is unchecked and relies on the edit tool being the third entry of the paths list.
    PathEditTool* Edit() const { return static_cast<PathEditTool*>(Tool()->GetPathsList().at(2)); }
    // Press and release come at the same point without a move between them, so the gesture is a
    // click and never a drag.
    void Click(const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        Shown().Press(at, Qt::NoModifier, button);
        Shown().Release(at, Qt::NoModifier, button);
    }
    // Reads the first path only and keeps the nodes of the pair, dropping its combine mode. An
    // index outside the path gives an empty node list.
    KLPathNodes Subpath(int subpath) const { return Paths()->GetPath(0).value(subpath).first; }
    // The points of the open editor's subpath; none without an editor.
    QList<QPointF> EditorPoints() const
    {
        QList<QPointF> points;
        if (PathGeometryEditor* editor = Edit()->GetEditor())
            for (const KLPathElement& element : editor->GetPath())
                points << element.GetCenterPoint();
        return points;
    }
    // Selects exactly these rows of the view's layers.
    void SelectRows(const QList<int>& rows) const
    {
        // Clearing first makes the selection exact; an empty list therefore leaves no layer
        // selected.
        QItemSelectionModel* layers = View()->GetLayerSelection();
        layers->clearSelection();
        for (int row : rows)
            layers->select(layers->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

// Keeps just the centre point of each element, so comparisons made through it ignore the element's
// other points and its type.
QList<QPointF> EditPoints(const KLPathNodes& nodes)
{
    QList<QPointF> points;
    for (const KLPathElement& element : nodes)
        points << element.GetCenterPoint();
    return points;
}

// A closed rectangle subpath from the corners given.
KLPathNodes EditRectangle(const QRectF& rect)
{
    KLPathNodes nodes;
    // The first corner is repeated at the end to close the outline, giving five nodes for four
    // corners. For (100, 20) with size 40 x 30 they are (100, 20), (140, 20), (140, 50), (100, 50)
    // and (100, 20) again.
    const QList<QPointF> corners{rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft(),
                                 rect.topLeft()};
    // Only the first node starts the subpath, the others draw lines to it. All three points of a
    // node coincide, which keeps the sides straight.
    for (int i = 0; i < corners.size(); ++i)
        nodes << KLPathElement(corners.at(i), corners.at(i), corners.at(i),
                               i == 0 ? KLPathElement::StartPoint : KLPathElement::LinePoint, false);
    return nodes;
}
} // namespace PathEditTest

using PathEditTest::EditBench;
using PathEditTest::EditPoints;

class tst_PathEdit : public QObject
{
    Q_OBJECT
private slots:
    void pickAndDrop()
    {
        EditBench bench;
        QVERIFY(!bench.Edit()->GetEditor());
        // The middle of the top side, away from the corners, so the outline itself is hit and not
        // a node.
        bench.Click(QPointF(40, 20));
        QVERIFY(bench.Edit()->GetEditor());
        QCOMPARE(bench.Edit()->GetEditedSubpath(), 0);
        QCOMPARE(bench.Edit()->GetEditedPath(), 0);
        bench.Click(QPointF(100, 100));
        QVERIFY(!bench.Edit()->GetEditor());
        QCOMPARE(bench.Edit()->GetEditedSubpath(), -1);
        // With the editor gone, neither a document lock nor a ban on panning may be left behind.
        QVERIFY(!bench.Document()->GetLockState());
        QVERIFY(bench.View()->IsPanningAllowed());
    }

    void contextMenu_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("deleteShown");
        QTest::addColumn<bool>("addShown");
        QTest::addColumn<QString>("fillText");
        // The press picks the subpath under it, so the entries name the subpath.
        QTest::newRow("on the outline") << QPointF(40, 21) << false << true << "Fill subpath";
        QTest::newRow("on a node") << QPointF(60, 50) << true << false << "Fill subpath";
        QTest::newRow("beside every subpath") << QPointF(100, 100) << false << false << "Fill path";
    }
    void contextMenu()
    {
        QFETCH(QPointF, at);
        QFETCH(bool, deleteShown);
        QFETCH(bool, addShown);
        QFETCH(QString, fillText);
        EditBench bench;
        bench.Click(at, Qt::RightButton);
        const QList<QAction*> entries = bench.Edit()->GetMenuEntries();
        QCOMPARE(entries.at(PathEditTool::DeleteAnchorEntry)->isVisible(), deleteShown);
        // The separator belongs to the two anchor entries, so it shows when either of them does
        // and goes when both are hidden.
        QCOMPARE(entries.at(PathEditTool::SeparatorEntry)->isVisible(), deleteShown || addShown);
        QCOMPARE(entries.at(PathEditTool::AddAnchorEntry)->isVisible(), addShown);
        QVERIFY(entries.at(PathEditTool::SelectionEntry)->isEnabled());
        QCOMPARE(entries.at(PathEditTool::FillEntry)->text(), fillText);
        // The menu is a popup and would otherwise stay open into the next row.
        bench.Edit()->GetContextMenu()->hide();
    }

    void deleteLoneSubpath()
    {
        EditBench bench;
        bench.Click(QPointF(40, 20));
        QVERIFY(bench.Edit()->GetEditor());
        // Counted after the editor is open, so only what the key does is measured.
        const int steps = bench.Stack()->count();
        PathBench::Key(Qt::Key_Delete, true);
        PathBench::Key(Qt::Key_Delete, false);
        // Removing the only subpath takes its path along, and both must fit in the one step
        // checked next: a single undo brings back the path with its subpath.
        QCOMPARE(bench.Paths()->rowCount(), 0);
        QCOMPARE(bench.Stack()->count(), steps + 1);
        // Steps are numbered from 0, so the count taken before is the index of the step just
        // added.
        QCOMPARE(bench.Stack()->text(steps), QStringLiteral("Remove subpath"));
        bench.Stack()->undo();
        QCOMPARE(bench.Paths()->rowCount(), 1);
        QCOMPARE(bench.Paths()->GetSubPathsCount(0), 1);
    }

    // Each finished gesture on the editor is one step named by what it did
    // to the node count; a gesture that changes nothing records none. Undo
    // and redo reopen the editor on the shape they restore.
    void dragSteps_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("nodesAdded");
        QTest::addColumn<QString>("text");
        QTest::newRow("node pressed and released in place") << "click" << 0 << "";
        QTest::newRow("node dragged") << "drag" << 0 << "Drag anchor point";
        QTest::newRow("node added from the menu") << "add" << 1 << "Add anchor point";
        QTest::newRow("node deleted from the menu") << "menu delete" << -1 << "Delete anchor point";
        QTest::newRow("selected node deleted by the key") << "key delete" << -1 << "Delete anchor point";
    }
    void dragSteps()
    {
        QFETCH(QString, gesture);
        QFETCH(int, nodesAdded);
        QFETCH(QString, text);
        EditBench bench;
        const QPointF corner(60, 20);
        bench.Click(QPointF(40, 20));
        QVERIFY(bench.Edit()->GetEditor());
        // Shape and step count are taken with the editor open, so opening it is not mistaken for
        // part of the gesture.
        const KLPathNodes before = bench.Subpath(0);
        const int steps = bench.Stack()->count();
        if (gesture == QLatin1String("click"))
        {
            bench.Click(corner);
        }
        else if (gesture == QLatin1String("drag"))
        {
            bench.Shown().Drag(corner, QPointF(70, 10));
        }
        else if (gesture == QLatin1String("key delete"))
        {
            bench.Click(corner);
            // A selected node decides what Delete removes: with one, the node goes; without one,
            // as in deleteLoneSubpath, the whole subpath goes.
            QVERIFY(bench.Edit()->GetEditor()->GetCurrentEditNodeIndex() != -1);
            PathBench::Key(Qt::Key_Delete, true);
            PathBench::Key(Qt::Key_Delete, false);
        }
        else
        {
            // The menu opens where the mouse was released, and its entry
            // works on that place.
            const QPointF at = gesture == QLatin1String("add") ? QPointF(40, 50) : corner;
            bench.Click(at, Qt::RightButton);
            const int entry = gesture == QLatin1String("add") ? PathEditTool::AddAnchorEntry
                                                              : PathEditTool::DeleteAnchorEntry;
            QVERIFY(bench.Edit()->GetMenuEntries().at(entry)->isVisible());
            bench.Edit()->GetMenuEntries().at(entry)->trigger();
            bench.Edit()->GetContextMenu()->hide();
        }
        const KLPathNodes after = bench.Subpath(0);
        QCOMPARE(after.size(), before.size() + nodesAdded);
        // Each gesture must have released the document by now, including the click that changed
        // nothing.
        QVERIFY(!bench.Document()->GetLockState());
        if (text.isEmpty())
        {
            // A click on a node selects it at most: neither a step nor a changed shape may result.
            QCOMPARE(bench.Stack()->count(), steps);
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(bench.Stack()->count(), steps + 1);
        QCOMPARE(bench.Stack()->text(steps), text);
        QVERIFY(after != before);
        // Mouse events carry whole viewport pixels, so the expected point takes the same way
        // through the viewport and back to the scene instead of being compared with (70, 10)
        // directly.
        if (gesture == QLatin1String("drag"))
            QVERIFY(EditPoints(after).contains(bench.Shown().View()->mapToScene(bench.Shown().ViewportAt(QPointF(70, 10)))));

        // A QPointer becomes null when the editor is deleted, so the comparison after the undo
        // holds even if the new editor happens to get the old one's address.
        const QPointer<PathGeometryEditor> edited = bench.Edit()->GetEditor();
        bench.Stack()->undo();
        QCOMPARE(bench.Subpath(0), before);
        QVERIFY(bench.Edit()->GetEditor());
        QVERIFY(bench.Edit()->GetEditor() != edited.data());
        // The new editor must show the restored shape; an index of 0 alone would not reveal an
        // editor still holding the old nodes.
        QCOMPARE(bench.EditorPoints(), EditPoints(before));
        QCOMPARE(bench.Edit()->GetEditedSubpath(), 0);
        bench.Stack()->redo();
        QCOMPARE(bench.Subpath(0), after);
        QCOMPARE(bench.EditorPoints(), EditPoints(after));
        // The reopened editor records the next gesture against the
        // restored snapshot: undoing it leaves the redone shape.
        bench.Shown().Drag(QPointF(20, 50), QPointF(10, 60));
        // One step is the redone gesture, the other this drag.
        QCOMPARE(bench.Stack()->count(), steps + 2);
        QCOMPARE(bench.Stack()->text(steps + 1), QStringLiteral("Drag anchor point"));
        bench.Stack()->undo();
        QCOMPARE(bench.Subpath(0), after);
    }

    // The edited index follows subpaths inserted and removed before it, so
    // that the next drag changes the subpath under the editor.
    void indexShifts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("edited");
        // The editor starts on subpath 1 of two. An insertion at 0 pushes it to 2, one at 2 comes
        // after it, and removing 0 moves it down to 0.
        QTest::newRow("inserted before") << "insert 0" << 2;
        QTest::newRow("inserted after") << "insert 2" << 1;
        QTest::newRow("removed before") << "remove 0" << 0;
        // When the edited subpath itself goes, the index is -1 and the editor closes.
        QTest::newRow("removed itself") << "remove 1" << -1;
        // The insertion is at index 0, yet in the second path, so the path has to be compared as
        // well as the position.
        QTest::newRow("inserted into another path") << "other path" << 1;
    }
    void indexShifts()
    {
        QFETCH(QString, change);
        QFETCH(int, edited);
        EditBench bench;
        KLPathsListModel* paths = bench.Paths();
        const KLPathNodes second = PathEditTest::EditRectangle(QRectF(100, 20, 40, 30));
        QVERIFY(paths->AddSubPath(0, second, KLPathsListModel::Add, true));
        // The top side of the second rectangle, which runs from x = 100 to 140, so the new subpath
        // is picked and not the drawn one.
        bench.Click(QPointF(120, 20));
        QCOMPARE(bench.Edit()->GetEditedSubpath(), 1);
        const QPointer<PathGeometryEditor> editor = bench.Edit()->GetEditor();
        QVERIFY(editor);

        const KLPathNodes inserted = PathEditTest::EditRectangle(QRectF(10, 100, 20, 20));
        // The row's text holds the operation and its index, so "insert 2" splits into "insert" and
        // "2". Anything that is neither insert nor remove goes to the last branch.
        const QStringList words = change.split(QLatin1Char(' '));
        if (words.at(0) == QLatin1String("insert"))
            QVERIFY(paths->InsertSubPath(0, words.at(1).toInt(), inserted, KLPathsListModel::Add));
        else if (words.at(0) == QLatin1String("remove"))
            QVERIFY(paths->RemoveSubPath(0, words.at(1).toInt()));
        else
        {
            // The second path is created with one subpath already, so the insertion at 0 shifts
            // something there, but nothing in the path being edited.
            paths->PushBackPath({qMakePair(inserted, int(KLPathsListModel::Add))}, QStringLiteral("Other"));
            QVERIFY(paths->InsertSubPath(1, 0, inserted, KLPathsListModel::Add));
        }
        if (edited == -1)
        {
            QVERIFY(!bench.Edit()->GetEditor());
            return;
        }
        QCOMPARE(bench.Edit()->GetEditedSubpath(), edited);
        // Only the index moves; unlike after an undo, the same editor object stays open.
        QCOMPARE(bench.Edit()->GetEditor(), editor.data());

        const int count = paths->GetSubPathsCount(0);
        // Taken after the change and before the drag, so every subpath other than the edited one
        // can be compared with its own earlier nodes.
        QList<KLPathNodes> others;
        for (int i = 0; i < count; ++i)
            others << bench.Subpath(i);
        // Drags the top right corner of the second rectangle. Had the index stayed 1 after "insert
        // 0", the result would land in the drawn rectangle, now at 1, and the loop below would
        // find it changed.
        bench.Shown().Drag(QPointF(140, 20), QPointF(150, 10));
        QCOMPARE(paths->GetSubPathsCount(0), count);
        for (int i = 0; i < count; ++i)
        {
            if (i == edited)
                QVERIFY(EditPoints(bench.Subpath(i)).contains(
                    bench.Shown().View()->mapToScene(bench.Shown().ViewportAt(QPointF(150, 10)))));
            else
                QCOMPARE(bench.Subpath(i), others.at(i));
        }
    }

    // A right click beside every subpath: filling and stroking need one
    // selected raster layer whose pixels are not locked, or a selected mask
    // whose layer is not all locked; making a selection needs only the path.
    void contextMenuLayers_data()
    {
        // The kind is the number GetLayerType returns: 0 for raster, 1 for text, 2 for adjustment.
        // The lock bits are 1 for transparency, 2 for pixels, 4 for position and 8 for all.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("mask");
        QTest::addColumn<uint>("locks");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("enabled");
        const QList<int> first{0};
        QTest::newRow("raster") << 0 << false << 0u << first << true;
        QTest::newRow("raster, transparency locked") << 0 << false << 1u << first << true;
        QTest::newRow("raster, pixels locked") << 0 << false << 2u << first << false;
        QTest::newRow("raster, position locked") << 0 << false << 4u << first << true;
        QTest::newRow("raster, all locked") << 0 << false << 8u << first << false;
        // The pixel lock stops filling the layer but not its mask; only the lock on everything
        // stops both, as the next row shows.
        QTest::newRow("raster mask, pixels locked") << 0 << true << 2u << first << true;
        QTest::newRow("raster mask, all locked") << 0 << true << 8u << first << false;
        QTest::newRow("text") << 1 << false << 0u << first << false;
        // Text and adjustment layers have no pixels to fill, but their masks do, so the mask turns
        // the result around.
        QTest::newRow("text mask") << 1 << true << 0u << first << true;
        QTest::newRow("adjustment") << 2 << false << 0u << first << false;
        QTest::newRow("adjustment mask") << 2 << true << 0u << first << true;
        QTest::newRow("no layer") << 0 << false << 0u << QList<int>() << false;
        QTest::newRow("two layers") << 0 << false << 0u << QList<int>{0, 1} << false;
    }
    void contextMenuLayers()
    {
        QFETCH(int, kind);
        QFETCH(bool, mask);
        QFETCH(uint, locks);
        QFETCH(QList<int>, rows);
        QFETCH(bool, enabled);
        // Declared before the bench, because the document is given its address and must be gone
        // before it is destroyed.
        TestAdjustment adjustment;
        EditBench bench;
        KLDocumentInterface* document = bench.Document();
        if (kind == 1)
            QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
        else if (kind == 2)
            QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Adjust"), 1, &adjustment));
        // Makes sure that layer 1 really is of the wanted kind before masks and locks are put on
        // it.
        QCOMPARE(int(document->GetLayerType(1)), kind);
        if (mask)
            QVERIFY(document->CreateMask(1, DocumentFixture::Filled(QSize(200, 150), 0xFF000000u), false));
        if (rows.size() > 1)
            QVERIFY(document->AddLayer(QStringLiteral("Second"), DocumentFixture::Filled(QSize(200, 150), 0xFF000000u)));
        document->SetLockFlags(1, locks);
        // Only the low four bits are compared, so other flags the document may report do not
        // matter.
        QCOMPARE(document->GetLockFlags(1) & 0xFu, locks);
        // The rows are selected first and the mask afterwards, in a separate call on the view's
        // model; the document's layer 1 is row 0 there.
        bench.SelectRows(rows);
        if (mask)
            bench.View()->GetModel()->SetMaskSelected(0, true);

        // Far from the outline, so no subpath is picked and the entries speak of the whole path.
        bench.Click(QPointF(100, 100), Qt::RightButton);
        const QList<QAction*> entries = bench.Edit()->GetMenuEntries();
        QCOMPARE(entries.at(PathEditTool::FillEntry)->isEnabled(), enabled);
        QCOMPARE(entries.at(PathEditTool::StrokeEntry)->isEnabled(), enabled);
        QCOMPARE(entries.at(PathEditTool::FillEntry)->text(), QStringLiteral("Fill path"));
        QCOMPARE(entries.at(PathEditTool::StrokeEntry)->text(), QStringLiteral("Stroke path"));
        // Holds in every row, even with no layer selected, because a selection is made from the
        // path alone.
        QVERIFY(entries.at(PathEditTool::SelectionEntry)->isEnabled());
        bench.Edit()->GetContextMenu()->hide();
    }
};

VARNEX_TEST_MAIN(tst_PathEdit)
#include "tst_pathedit.moc"
