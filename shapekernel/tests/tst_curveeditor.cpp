/*
 * Checks how a curve editor places a path and its control nodes, and how dragging one node carries
 * related path elements along. The tests set a path, find a node by its position in the editor's
 * coordinates, move it, and read the path back by element index. Nodes are looked up afresh after
 * a change, because setting a path replaces them. The last test renders the editor without its
 * nodes to see what it paints itself.
 */
#include "CurveEditor.h"
#include "EditorNodesProbe.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>

using EditorNodesProbe::nodeAt;
using EditorNodesProbe::shownNodes;

namespace
{
// moveTo (0, 0), cubicTo ((10, 40), (30, 40), (40, 0)), cubicTo ((50, -40), (70, -40), (80, 0))
QPainterPath twoCubics()
{
    // Gives seven elements: 0, 3 and 6 are points on the curve, the others are handles. The joint
    // is 3, and its handles 2 and 4 mirror each other: (30, 40) and (50, -40) around (40, 0).
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(10, 40, 30, 40, 40, 0);
    path.cubicTo(50, -40, 70, -40, 80, 0);
    return path;
}

QPointF elementOf(const CurveEditor& editor, int i)
{
    return editor.path().elementAt(i);
}
} // namespace

class TestCurveEditor : public QObject
{
    Q_OBJECT

private slots:
    void setPathCentres()
    {
        CurveEditor editor;
        QPainterPath square;
        square.addRect(0, 0, 100, 100);
        editor.setPath(square);
        // The editor moves to the path's centre and the path is shifted back by as much, so the
        // outline stays put in the scene.
        QCOMPARE(editor.pos(), QPointF(50, 50));
        QCOMPARE(editor.path(), square.translated(-50, -50));
        QCOMPARE(shownNodes(editor).size(), square.elementCount());
    }

    void handlesLieAbove()
    {
        CurveEditor editor;
        // The shift by -40 puts the path's centre at the origin, so the editor stays at (0, 0) and
        // path coordinates need no conversion.
        editor.setPath(twoCubics().translated(-40, 0));
        const QList<ControlNode*> nodes = shownNodes(editor);
        QCOMPARE(nodes.size(), 7);
        int handles = 0;
        // Handles are told from points on the curve by their z value; a higher one keeps a handle
        // reachable where both overlap.
        for (ControlNode* node : nodes)
            handles += node->zValue() == 10 ? 1 : 0;
        QCOMPARE(handles, 4);
        editor.setPath(twoCubics());
        // Still seven and not fourteen: the nodes of the previous path are gone once their
        // deferred deletion has run.
        QCOMPARE(shownNodes(editor).size(), 7);
    }

    void jointTangentsStaySymmetric()
    {
        CurveEditor editor;
        editor.setPath(twoCubics().translated(-40, 0));
        QCOMPARE(editor.pos(), QPointF(0, 0));
        QSignalSpy changed(&editor, &CurveEditor::PathChanged);
        ControlNode* firstOfSecond = nodeAt(editor, QPointF(10, -40));
        QVERIFY(firstOfSecond);
        // Neither coordinate has an exact float value, so the rounding of the mirrored handle
        // shows in the comparison.
        const QPointF p(13.1, -27.3);
        firstOfSecond->setPos(p);
        // Two elements change, but listeners hear of it once.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(elementOf(editor, 4), p);
        QCOMPARE(elementOf(editor, 3), QPointF(0, 0));
        // The reflection, each coordinate of the difference rounded to float.
        const QPointF mirror(0 + double(float(0 - 13.1)), 0 + double(float(0 + 27.3)));
        QCOMPARE(elementOf(editor, 2), mirror);
        // The mirrored handle's node must move with its element, or the next drag would start from
        // a stale place.
        QCOMPARE(nodeAt(editor, mirror) != nullptr, true);
    }

    void jointDragsItsTangents()
    {
        CurveEditor editor;
        editor.setPath(twoCubics().translated(-40, 0));
        QSignalSpy changed(&editor, &CurveEditor::PathChanged);
        // Both handles shift by the joint's own (5, -3): (-10, 40) goes to (-5, 37) and (10, -40)
        // to (15, -43).
        nodeAt(editor, QPointF(0, 0))->setPos(5, -3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(elementOf(editor, 2), QPointF(-10 + 5, 40 - 3));
        QCOMPARE(elementOf(editor, 4), QPointF(10 + 5, -40 - 3));
        QCOMPARE(elementOf(editor, 3), QPointF(5, -3));
        QVERIFY(nodeAt(editor, QPointF(-5, 37)));
        QVERIFY(nodeAt(editor, QPointF(15, -43)));
    }

    void lineThenCubic()
    {
        QPainterPath path;
        path.moveTo(0, 0);
        path.lineTo(40, 0);
        path.cubicTo(50, 40, 70, 40, 80, 0);
        CurveEditor editor;
        editor.setPath(path);
        // Setting the path has centred it, so scene points have to be mapped into the editor
        // first.
        const QPointF joint = editor.mapFromScene(QPointF(40, 0));
        nodeAt(editor, joint)->setPos(joint + QPointF(2, 2));
        // Of the joint's neighbours only element 2 is a handle, and it follows by (2, 2). Element
        // 0 starts the straight line and stays, as does the far handle 3.
        QCOMPARE(elementOf(editor, 2), editor.mapFromScene(QPointF(52, 42)));
        QCOMPARE(elementOf(editor, 0), editor.mapFromScene(QPointF(0, 0)));
        QCOMPARE(elementOf(editor, 3), editor.mapFromScene(QPointF(70, 40)));
    }

    void lastHandleMovesAlone()
    {
        CurveEditor editor;
        editor.setPath(twoCubics().translated(-40, 0));
        const QPainterPath before = editor.path();
        // Element 5 belongs to the end point, where no further curve begins, so there is no
        // opposite handle to mirror.
        nodeAt(editor, QPointF(30, -40))->setPos(33, -44);
        for (int i = 0; i < before.elementCount(); ++i)
        {
            if (i != 5)
                QCOMPARE(elementOf(editor, i), QPointF(before.elementAt(i)));
        }
        QCOMPARE(elementOf(editor, 5), QPointF(33, -44));
    }

    void handleLinesOnlyForCubics()
    {
        QGraphicsScene scene;
        auto* editor = new CurveEditor;
        scene.addItem(editor);
        QPainterPath path;
        path.moveTo(10, 10);
        path.lineTo(90, 10);
        path.lineTo(90, 90);
        editor->setPath(path);
        for (ControlNode* node : shownNodes(*editor))
            node->hide();
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&image);
            scene.render(&painter, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
        }
        QImage white(100, 100, QImage::Format_ARGB32);
        white.fill(Qt::white);
        QCOMPARE(image, white);

        // The curve with its handles now spans 10 to 90 both ways, inside the image, which is
        // still white from the first comparison.
        editor->setPath(twoCubics().translated(10, 50));
        for (ControlNode* node : shownNodes(*editor))
            node->hide();
        {
            QPainter painter(&image);
            scene.render(&painter, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
        }
        QVERIFY(image != white);
    }
};

VARNEX_TEST_MAIN(TestCurveEditor)
#include "tst_curveeditor.moc"
