// Editing an existing subpath: closed subpaths, the round trip of the element
// list, handles shown on selection, guide drags of smooth and broken points
// with and without Alt and Shift, inserting and deleting points.

#include "ControlNode.h"
#include "PathElement.h"
#include "PathGeometryCreator.h"
#include "PathGeometryEditor.h"
#include "PathSceneFixture.h"

#include <QtTest/QtTest>

// Lets QList<KLPathElement> be stored in a test data column. It has to stand outside any namespace
// and before the first addColumn<Nodes>().
Q_DECLARE_METATYPE(KLPathElement)

namespace
{
using Nodes = QList<KLPathElement>;

KLPathElement EditorCurve(QPointF c, QPointF in, QPointF out, int type, bool broken = false)
{
    // The cast is unchecked, so callers must pass a valid type. The rows use 2 for a start with
    // guides and 3 for a later point with guides.
    return KLPathElement(c, in, out, KLPathElement::ElementType(type), broken);
}

// A point without guides is written with both guides on its centre.
KLPathElement EditorLine(QPointF c, int type)
{
    return KLPathElement(c, c, c, KLPathElement::ElementType(type), false);
}

bool EditorNear(const QPointF& a, const QPointF& b)
{
    // For guides that the editor gets by turning a vector: the rounding of that calculation rules
    // out an exact comparison.
    return QLineF(a, b).length() < 1e-6;
}

// An editor on a shown scene.
struct EditorScene
{
    // The scene owns the editor after addItem(), so the pointer below must not be deleted here.
    EditorScene()
    {
        editor = new PathGeometryEditor;
        fixture.scene->addItem(editor);
    }
    PathSceneFixture fixture;
    PathGeometryEditor* editor;
};
} // namespace

// Tests that send mouse events work on an EditorScene and first check that the fixture is exposed.
// The others call the editor directly and need just a plain QGraphicsScene.
class tst_PathGeometryEditor : public QObject
{
    Q_OBJECT

private slots:
    void closure_data();
    void closure();
    void roundTripKeepsBrokenFlags();
    void selectionShowsGuides();
    void smoothAndBrokenDrags();
    void shiftSnapsToTheDiagonal();
    void centreDragMovesThePoint();
    void insertNode();
    void deleteNodes();
    void editorItems();
    void ignoredEventsFreezeTheNodes();
};

void tst_PathGeometryEditor::closure_data()
{
    QTest::addColumn<Nodes>("path");
    // The number of elements kept after a repeated end point has been merged into the first one.
    QTest::addColumn<int>("elements");
    QTest::addColumn<bool>("closed");
    // The type of the repeated start that GetPath() appends. Open paths use -1, which is not
    // compared, since closure() returns before that.
    QTest::addColumn<int>("closingType");

    const QPointF a(10, 10), b(60, 10), c(60, 60);
    // The fourth point lies on the first and is merged, leaving three elements. Its in-guide (0,
    // 20) makes the closing segment a curve, type 3.
    QTest::newRow("four with equal ends")
        << Nodes{EditorCurve(a, {5, 15}, {15, 5}, 2), EditorLine(b, 1), EditorLine(c, 1), EditorCurve(a, {0, 20}, a, 3)}
        << 3 << true << 3;
    QTest::newRow("three with equal ends keep two")
        << Nodes{EditorLine(a, 0), EditorLine(b, 1), EditorLine(a, 1)} << 2 << true << 1;
    // Merging would leave a single element, so two equal points stay an open path with both kept.
    QTest::newRow("two with equal ends") << Nodes{EditorLine(a, 0), EditorLine(a, 1)} << 2 << false << -1;
    // The ends are compared with a tolerance. 10 + 1e-13 is a different double from 10, yet it
    // counts as the same place, whereas 1e-11 in the next row does not.
    QTest::newRow("ends 1e-13 apart") << Nodes{EditorLine(a, 0), EditorLine(b, 1), EditorLine(c, 1),
                                               EditorLine(a + QPointF(1e-13, -1e-13), 1)}
                                      << 3 << true << 1;
    QTest::newRow("ends 1e-11 apart") << Nodes{EditorLine(a, 0), EditorLine(b, 1), EditorLine(c, 1),
                                               EditorLine(a + QPointF(1e-11, 0), 1)}
                                      << 4 << false << -1;
    // The last point comes in as type 1 and goes out as type 3: the element before it has an
    // out-guide at (70, 60), so the closing segment is curved even though the start has no guides.
    QTest::newRow("plain start after a curve point")
        << Nodes{EditorLine(a, 0), EditorLine(b, 1), EditorCurve(c, {50, 60}, {70, 60}, 3), EditorLine(a, 1)} << 3
        << true << 3;
}

void tst_PathGeometryEditor::closure()
{
    QFETCH(Nodes, path);
    QFETCH(int, elements);
    QFETCH(bool, closed);
    QFETCH(int, closingType);

    QGraphicsScene scene;
    auto* editor = new PathGeometryEditor;
    scene.addItem(editor);
    editor->MakeFromPath(path);
    QCOMPARE(editor->ElementCount(), elements);
    QCOMPARE(editor->IsClosed(), closed);
    const Nodes back = editor->GetPath();
    // A closed path gives back its start once more at the end, so the list is one longer than the
    // stored elements.
    QCOMPARE(back.size(), closed ? elements + 1 : elements);
    if (!closed)
        return;
    const KLPathElement& first = back.first();
    const KLPathElement& closing = back.last();
    QCOMPARE(int(closing.GetType()), closingType);
    QCOMPARE(closing.GetCenterPoint(), first.GetCenterPoint());
    // In the first row the repeated point came in with its out-guide on the centre, (10, 10). It
    // comes back with (15, 5), that of the first element.
    QCOMPARE(closing.GetOutPoint(), first.GetOutPoint());
    // The closing segment arrives with the repeated point's in-guide.
    QCOMPARE(first.GetInPoint(), path.last().GetInPoint());
    // Both ends of the list share this guide. In the first row the start had (5, 15) and now
    // reports (0, 20), taken over from the merged point.
    QCOMPARE(closing.GetInPoint(), path.last().GetInPoint());
}

void tst_PathGeometryEditor::roundTripKeepsBrokenFlags()
{
    QGraphicsScene scene;
    auto* editor = new PathGeometryEditor;
    scene.addItem(editor);
    // The ends differ, so nothing is merged and the list must come back with the same four
    // elements, broken and smooth ones mixed.
    const Nodes path{EditorCurve({10, 10}, {5, 5}, {20, 5}, 2, true), EditorLine({50, 10}, 1),
                     EditorCurve({90, 40}, {80, 30}, {95, 60}, 3, true), EditorCurve({120, 40}, {110, 40}, {130, 40}, 3)};
    editor->MakeFromPath(path);
    const Nodes back = editor->GetPath();
    // The flags are compared again one by one below, so the test does not depend on whether
    // operator== looks at them.
    QCOMPARE(back, path);
    for (int i = 0; i < path.size(); ++i)
        QCOMPARE(back.at(i).GetBrokenFlag(), path.at(i).GetBrokenFlag());
}

void tst_PathGeometryEditor::selectionShowsGuides()
{
    QGraphicsScene scene;
    auto* editor = new PathGeometryEditor;
    scene.addItem(editor);
    const QPointF a(10, 10), b(60, 10), c(60, 60);
    editor->MakeFromPath({EditorCurve(a, {5, 15}, {15, 5}, 2), EditorCurve(b, {55, 5}, {65, 5}, 3),
                          EditorCurve(c, {65, 55}, {55, 65}, 3), EditorCurve(a, {5, 15}, {15, 5}, 3)});
    QVERIFY(editor->IsClosed());
    QList<PathElement*> elements;
    for (QGraphicsItem* child : editor->childItems())
    {
        if (auto* e = qobject_cast<PathElement*>(child->toGraphicsObject()); e && e->isVisible())
            elements << e;
    }
    QCOMPARE(elements.size(), 3);
    // The order of the child items is not relied on to be path order. The key x + 1000 * y gives
    // 10010, 10060 and 60060 for a, b and c, which is path order as long as x stays below 1000.
    std::sort(elements.begin(), elements.end(),
              [](PathElement* l, PathElement* r) { return l->x() + l->y() * 1000 < r->x() + r->y() * 1000; });
    PathElement* first = elements.at(0);
    PathElement* second = elements.at(1);
    PathElement* last = elements.at(2);

    // Selecting a point shows the guides that shape its two segments: its own two, the out-guide
    // of the previous element and the in-guide of the next.
    QVERIFY(editor->SetSelected(0));
    QCOMPARE(editor->GetCurrentEditNodeIndex(), 0);
    QVERIFY(first->InGuideNode()->isVisible() && first->OutGuideNode()->isVisible());
    QVERIFY(second->InGuideNode()->isVisible());
    QVERIFY(!second->OutGuideNode()->isVisible());
    // Closed: the last element's out-guide shapes the segment into the first.
    QVERIFY(last->OutGuideNode()->isVisible());
    QVERIFY(!last->InGuideNode()->isVisible());

    QVERIFY(editor->SetSelected(1));
    QVERIFY(!first->InGuideNode()->isVisible());
    QVERIFY(first->OutGuideNode()->isVisible());
    // Point 1 does not touch the segment from the last element to the first, so this out-guide is
    // hidden again and the last element's in-guide appears instead.
    QVERIFY(!last->OutGuideNode()->isVisible());
    QVERIFY(last->InGuideNode()->isVisible());
    QVERIFY(!first->IsSelected());

    // With three elements 3 is the first index past the end. A refused index leaves the earlier
    // selection alone.
    QVERIFY(!editor->SetSelected(3));
    QVERIFY(!editor->SetSelected(-1));
    QCOMPARE(editor->GetCurrentEditNodeIndex(), 1);

    // Open: the first element shows no previous guide; plain points none.
    editor->MakeFromPath({EditorCurve(a, {5, 15}, {15, 5}, 2), EditorLine(b, 1), EditorCurve(c, {65, 55}, {55, 65}, 3)});
    // Loading a new path clears the selection, so SetSelected() has to be called again before
    // guides show.
    QCOMPARE(editor->GetCurrentEditNodeIndex(), -1);
    QVERIFY(editor->SetSelected(1));
    const QList<QGraphicsItem*> children = editor->childItems();
    int shownGuides = 0;
    for (QGraphicsItem* child : children)
    {
        auto* e = qobject_cast<PathElement*>(child->toGraphicsObject());
        if (!e->isVisible())
            continue;
        // Each bool adds 0 or 1. The selected point b is plain, so its own guides add nothing.
        shownGuides += e->InGuideNode()->isVisible() + e->OutGuideNode()->isVisible();
    }
    // The first element's out-guide and the last one's in-guide.
    QCOMPARE(shownGuides, 2);
}

void tst_PathGeometryEditor::smoothAndBrokenDrags()
{
    EditorScene s;
    QVERIFY(s.fixture.Exposed());
    const QPointF c(100, 100);
    s.editor->MakeFromPath({EditorLine({20, 20}, 0), EditorCurve(c, {80, 100}, {120, 100}, 3)});
    QSignalSpy changed(s.editor, &PathGeometryEditor::PathChanged);
    QSignalSpy released(s.editor, &PathGeometryEditor::Released);

    // A click on the centre selects the point and shows its guides.
    s.fixture.Press(c);
    // The click comes first because guide nodes are shown, and so can be dragged, only around the
    // selected point. It ends with Released but changes no path.
    s.fixture.Release(c);
    QCOMPARE(s.editor->GetCurrentEditNodeIndex(), 1);
    QCOMPARE(released.count(), 1);
    QCOMPARE(changed.count(), 0);

    // Smooth: the in-guide goes to the opposite side and keeps its length.
    s.fixture.Drag(QPointF(120, 100), QPointF(120, 130));
    Nodes path = s.editor->GetPath();
    QCOMPARE(path.at(1).GetOutPoint(), QPointF(120, 130));
    // The vector from the dragged guide to the centre, (-20, -30), is scaled from its length of
    // about 36.06 to the in-guide's 20, giving roughly (88.9, 83.4). PathGeometryCreator, in
    // contrast, mirrors the length too.
    const QPointF expectedIn = c + (c - QPointF(120, 130)) / QLineF(c, QPointF(120, 130)).length() * 20.0;
    QVERIFY(EditorNear(path.at(1).GetInPoint(), expectedIn));
    QCOMPARE(released.count(), 2);
    // Only a lower bound, so the test leaves open how often a guide drag reports on its way.
    QVERIFY(changed.count() >= 1);
    QVERIFY(!path.at(1).GetBrokenFlag());

    // Alt on a smooth point leaves the other guide, and the release breaks it.
    s.fixture.Drag(QPointF(120, 130), QPointF(140, 100), Qt::AltModifier);
    path = s.editor->GetPath();
    QCOMPARE(path.at(1).GetOutPoint(), QPointF(140, 100));
    QVERIFY(EditorNear(path.at(1).GetInPoint(), expectedIn));
    QVERIFY(path.at(1).GetBrokenFlag());

    // Broken, without Alt: the other guide stays.
    s.fixture.Drag(QPointF(140, 100), QPointF(140, 80));
    path = s.editor->GetPath();
    QCOMPARE(path.at(1).GetOutPoint(), QPointF(140, 80));
    QVERIFY(EditorNear(path.at(1).GetInPoint(), expectedIn));

    // Broken, with Alt: the other guide turns with the dragged one.
    const QLineF inBefore(c, path.at(1).GetInPoint());
    // The angle goes from about 26.57 to 90 degrees, a turn of about 63.43 that the in-guide has
    // to follow without changing its length.
    const double turn = QLineF(c, QPointF(100, 60)).angle() - QLineF(c, QPointF(140, 80)).angle();
    s.fixture.Drag(QPointF(140, 80), QPointF(100, 60), Qt::AltModifier);
    path = s.editor->GetPath();
    QCOMPARE(path.at(1).GetOutPoint(), QPointF(100, 60));
    const QLineF inAfter(c, path.at(1).GetInPoint());
    QVERIFY(qAbs(inAfter.length() - inBefore.length()) < 1e-6);
    // Angles from QLineF lie between 0 and 360, so a plain difference could be off by a full turn.
    // std::remainder folds it into -180 to 180.
    QVERIFY(qAbs(std::remainder(inAfter.angle() - inBefore.angle() - turn, 360.0)) < 1e-6);
}

void tst_PathGeometryEditor::shiftSnapsToTheDiagonal()
{
    EditorScene s;
    QVERIFY(s.fixture.Exposed());
    const QPointF c(200, 200);
    s.editor->MakeFromPath({EditorCurve(c, {180, 200}, {220, 200}, 2)});
    // The guide nodes must be shown before the drag, as otherwise there is nothing to grab at
    // (220, 200).
    QVERIFY(s.editor->SetSelected(0));
    // 40 units at 30 degrees lead to about (234.6, 180), rounded to (235, 180) because mouse
    // positions are whole pixels. The expected value must start from the rounded point.
    const QPointF target = (c + QLineF::fromPolar(40, 30).p2()).toPoint();
    s.fixture.Drag(QPointF(220, 200), target, Qt::ShiftModifier);
    // The snapped line runs through the centre: the offset (35, -20) gives 55 / 2 = 27.5, hence
    // (227.5, 172.5). In PathGeometryCreator the line runs through the guide's earlier position.
    const QPointF expected = PathGeometryCreator::ProjectOnLine(target, QPointF(1, -1), c);
    const Nodes path = s.editor->GetPath();
    QVERIFY2(EditorNear(path.at(0).GetOutPoint(), expected), qPrintable(QStringLiteral("%1 %2").arg(path.at(0).GetOutPoint().x()).arg(path.at(0).GetOutPoint().y())));
    QVERIFY(qAbs(QLineF(c, path.at(0).GetOutPoint()).angle() - 45.0) < 1e-9);
}

void tst_PathGeometryEditor::centreDragMovesThePoint()
{
    EditorScene s;
    QVERIFY(s.fixture.Exposed());
    s.editor->MakeFromPath({EditorLine({20, 20}, 0), EditorCurve({100, 100}, {80, 100}, {120, 100}, 3)});
    QSignalSpy changed(s.editor, &PathGeometryEditor::PathChanged);
    s.fixture.Drag(QPointF(100, 100), QPointF(150, 120));
    // Exactly one report for the whole drag. The shift of (50, 20) applies to both guides as well,
    // so the shape around the point is kept.
    QCOMPARE(changed.count(), 1);
    const Nodes path = s.editor->GetPath();
    QCOMPARE(path.at(1).GetCenterPoint(), QPointF(150, 120));
    QCOMPARE(path.at(1).GetInPoint(), QPointF(130, 120));
    QCOMPARE(path.at(1).GetOutPoint(), QPointF(170, 120));
}

void tst_PathGeometryEditor::insertNode()
{
    QGraphicsScene scene;
    auto* editor = new PathGeometryEditor;
    scene.addItem(editor);
    editor->MakeFromPath({EditorLine({0, 0}, 0), EditorLine({100, 0}, 1)});
    QSignalSpy changed(editor, &PathGeometryEditor::PathChanged);
    QSignalSpy released(editor, &PathGeometryEditor::Released);

    // Both calls are refused: the first position is the start itself, and (100, 30) projects on
    // the end point (100, 0), where a node already is.
    QVERIFY(!editor->InsertNode(QPointF(0, 0)));
    QVERIFY(!editor->InsertNode(QPointF(100, 30)));
    QCOMPARE(editor->ElementCount(), 2);
    QCOMPARE(changed.count(), 0);

    QVERIFY(editor->InsertNode(QPointF(40, 10)));
    QCOMPARE(editor->ElementCount(), 3);
    QCOMPARE(editor->GetCurrentEditNodeIndex(), 1);
    // The new point lies on the segment and not at the given position: (40, 10) projects on (40,
    // 0). It is inserted between the two ends and becomes the selected one.
    QCOMPARE(editor->GetPath().at(1).GetCenterPoint(), QPointF(40, 0));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(released.count(), 1);
}

void tst_PathGeometryEditor::deleteNodes()
{
    EditorScene s;
    QVERIFY(s.fixture.Exposed());
    s.editor->MakeFromPath({EditorLine({20, 20}, 0), EditorLine({100, 100}, 1), EditorLine({200, 100}, 1)});
    QSignalSpy changed(s.editor, &PathGeometryEditor::PathChanged);
    QSignalSpy released(s.editor, &PathGeometryEditor::Released);

    // While the point is pressed it cannot go.
    s.fixture.Press(QPointF(100, 100));
    QCOMPARE(s.editor->GetCurrentEditNodeIndex(), 1);
    // While the button is down, the scene's mouse grabber is the pressed node, and CentralNodeOf()
    // leads from it to its element. A grabber of another type casts to null, gives null, and is
    // caught by the check below.
    PathElement* pressed = s.editor->CentralNodeOf(
        dynamic_cast<ControlNode*>(s.fixture.scene->mouseGrabberItem()));
    QVERIFY(pressed);
    QVERIFY(pressed->IsPressed());
    s.editor->DeleteCurrentNode();
    QVERIFY(!s.editor->DeleteNode(pressed));
    QCOMPARE(s.editor->ElementCount(), 3);
    s.fixture.Release(QPointF(100, 100));
    // The single Released comes from letting go of the button; the two refused deletions added
    // none.
    QCOMPARE(released.count(), 1);

    s.editor->DeleteCurrentNode();
    QCOMPARE(s.editor->ElementCount(), 2);
    QCOMPARE(s.editor->GetCurrentEditNodeIndex(), -1);
    QCOMPARE(changed.count(), 1);
    // A successful deletion sends both PathChanged and Released and clears the selection, so the
    // next DeleteCurrentNode() has no point to work on and reports nothing.
    QCOMPARE(released.count(), 2);
    s.editor->DeleteCurrentNode();
    QCOMPARE(changed.count(), 1);

    QVERIFY(!s.editor->DeleteNode(nullptr));
    QVERIFY(!s.editor->DeleteNode(pressed));
    PathElement* first = s.editor->CentralNodeOf(nullptr);
    QVERIFY(!first);
    QVERIFY(s.editor->SetSelected(0));
    QList<QGraphicsItem*> children = s.fixture.scene->items(QPointF(20, 20));
    PathElement* target = nullptr;
    for (QGraphicsItem* item : children)
    {
        // For a guide node CentralNodeOf() returns null, which would overwrite the target. A plain
        // point keeps its guides hidden, and items() leaves hidden items out.
        if (item->type() == ControlNode::Type)
            target = s.editor->CentralNodeOf(dynamic_cast<ControlNode*>(item));
    }
    QVERIFY(target);
    QVERIFY(s.editor->DeleteNode(target));
    QCOMPARE(s.editor->GetCurrentEditNodeIndex(), -1);
    QCOMPARE(s.editor->ElementCount(), 1);
    // (100, 100) went first and (20, 20) now, so the former third point is the one left, at index
    // 0.
    QCOMPARE(s.editor->GetPath().at(0).GetCenterPoint(), QPointF(200, 100));
    QVERIFY(!s.editor->IsClosed());
}

void tst_PathGeometryEditor::editorItems()
{
    QGraphicsScene scene;
    auto* editor = new PathGeometryEditor;
    scene.addItem(editor);
    editor->MakeFromPath({EditorLine({10, 10}, 0), EditorLine({50, 10}, 1)});
    // A node that belongs to no element of the editor. It has the right type, so type alone must
    // not be enough to count as an editor item.
    auto* stranger = new ControlNode(nullptr);
    scene.addItem(stranger);
    QVERIFY(!editor->IsEditorItem(nullptr));
    QVERIFY(!editor->IsEditorItem(editor));
    QVERIFY(!editor->IsEditorItem(stranger));
    int nodes = 0;
    for (QGraphicsItem* child : editor->childItems())
    {
        auto* element = qobject_cast<PathElement*>(child->toGraphicsObject());
        QVERIFY(!editor->IsEditorItem(element));
        QVERIFY(editor->IsEditorItem(element->CentralNode()));
        QVERIFY(editor->IsEditorItem(element->InGuideNode()));
        QCOMPARE(editor->CentralNodeOf(element->CentralNode()), element);
        // Only the centre node leads to its element. Guide nodes are editor items, yet they give
        // null here, so a caller cannot delete a point through its guide.
        QCOMPARE(editor->CentralNodeOf(element->OutGuideNode()), static_cast<PathElement*>(nullptr));
        ++nodes;
    }
    // Makes sure the loop really ran for both elements; with no children its checks would pass
    // unnoticed.
    QCOMPARE(nodes, 2);
    QCOMPARE(editor->CentralNodeOf(stranger), static_cast<PathElement*>(nullptr));
    // An item's own rectangle does not include its children, so it can be empty while the nodes
    // are shown.
    QVERIFY(editor->boundingRect().isEmpty());
}

void tst_PathGeometryEditor::ignoredEventsFreezeTheNodes()
{
    EditorScene s;
    QVERIFY(s.fixture.Exposed());
    // Set before the path is loaded, so the elements built afterwards have to be frozen too.
    s.editor->IgnoreSceneEvents(true);
    s.editor->MakeFromPath({EditorLine({20, 20}, 0), EditorLine({100, 100}, 1)});
    QSignalSpy changed(s.editor, &PathGeometryEditor::PathChanged);
    s.fixture.Drag(QPointF(100, 100), QPointF(150, 150));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(s.editor->GetCurrentEditNodeIndex(), -1);
    QCOMPARE(s.editor->GetPath().at(1).GetCenterPoint(), QPointF(100, 100));

    s.editor->IgnoreSceneEvents(false);
    // The same nodes react again without the path being loaded anew, so the switch must reach
    // existing elements as well.
    s.fixture.Drag(QPointF(100, 100), QPointF(150, 150));
    QCOMPARE(s.editor->GetPath().at(1).GetCenterPoint(), QPointF(150, 150));
}

VARNEX_TEST_MAIN(tst_PathGeometryEditor)
#include "tst_pathgeometryeditor.moc"
