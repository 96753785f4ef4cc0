/*
 * Checks how a SingleNodeEditor turns added points into a cubic path and keeps that path and its
 * ControlNodes in step. Tests build a small path, select a point to bring up its nodes and move
 * those with setPos in place of a mouse drag. Results are read back through path(), the shown
 * nodes and the PathChanged count. A node is found by its z value of 10 or by its position.
 */
#include "EditorNodesProbe.h"
#include "LogCapture.h"
#include "SingleNodeEditor.h"

#include <QtWidgets/QGraphicsScene>

using EditorNodesProbe::nodeAt;
using EditorNodesProbe::shownNodes;

namespace
{
// An editor whose keyboard state the test sets.
class KeyedEditor : public SingleNodeEditor
{
public:
    Qt::KeyboardModifiers held = Qt::NoModifier;

protected:
    Qt::KeyboardModifiers keyboardModifiers() const override { return held; }
};

// Points (0, 0), (10, 0), (10, 10): moveTo, then two cubic segments.
void addThreePoints(SingleNodeEditor& editor)
{
    editor.addPoint(QPointF(0, 0));
    editor.addPoint(QPointF(10, 0));
    editor.addPoint(QPointF(10, 10));
}

// Gives only the coordinates of an element, dropping its type. Point n is element 3n, with its
// incoming handle at 3n - 1 and its outgoing handle at 3n + 1, so point 1 is element 3 between
// handles 2 and 4.
QPointF elementAt(const SingleNodeEditor& editor, int i)
{
    return editor.path().elementAt(i);
}
} // namespace

class TestSingleNodeEditor : public QObject
{
    Q_OBJECT

private slots:
    void sevenElementPath()
    {
        SingleNodeEditor editor;
        addThreePoints(editor);
        // A new segment takes its own start and end as control points, so it is straight until a
        // handle moves. One moveTo element plus 3 for each of 2 segments makes 7.
        QPainterPath expected;
        expected.moveTo(0, 0);
        expected.cubicTo(QPointF(0, 0), QPointF(10, 0), QPointF(10, 0));
        expected.cubicTo(QPointF(10, 0), QPointF(10, 10), QPointF(10, 10));
        QCOMPARE(editor.path(), expected);
        QCOMPARE(editor.path().elementCount(), 7);
        QVERIFY(shownNodes(editor).isEmpty());
    }

    void currentPointShowsThreeNodes()
    {
        SingleNodeEditor editor;
        addThreePoints(editor);
        editor.setCurrentEditNodeIndex(1);
        QList<ControlNode*> nodes = shownNodes(editor);
        QCOMPARE(nodes.size(), 3);
        int raised = 0;
        for (ControlNode* node : nodes)
            raised += node->zValue() == 10 ? 1 : 0;
        QCOMPARE(raised, 1);
        // Selecting the same point again must keep the very same node objects, since the lists
        // compare pointers.
        editor.setCurrentEditNodeIndex(1);
        QCOMPARE(shownNodes(editor), nodes);

        FreshLogCapture log;
        // Only points 0 to 2 exist; an index past them clears the nodes without a log entry.
        editor.setCurrentEditNodeIndex(5);
        QVERIFY(shownNodes(editor).isEmpty());
        QVERIFY(log.lines().isEmpty());
    }

    void handlesMirror_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("no key") << int(Qt::NoModifier) << true;
        QTest::newRow("Alt alone") << int(Qt::AltModifier) << false;
        // Alt breaks the mirroring only as the sole modifier; with Shift added the handles mirror
        // again.
        QTest::newRow("Alt and Shift") << int(Qt::AltModifier | Qt::ShiftModifier) << true;
    }

    void handlesMirror()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, mirrored);
        KeyedEditor editor;
        editor.held = Qt::KeyboardModifiers(modifiers);
        addThreePoints(editor);
        // Give point 1 handles of its own first.
        editor.setCurrentEditNodeIndex(1);
        QSignalSpy changed(&editor, &SingleNodeEditor::PathChanged);
        const QPointF p(14, -6);
        // Element 4 (the outgoing handle) starts on element 3, as does the point:
        // the handle is the raised node.
        ControlNode* outgoing = nullptr;
        for (ControlNode* node : shownNodes(editor))
        {
            if (node->zValue() == 10)
                outgoing = node;
        }
        QVERIFY(outgoing);
        outgoing->setPos(p);
        // One node move gives one signal, even when the opposite handle changes with it.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(elementAt(editor, 4), p);
        // Mirroring through the point at (10, 0) gives 2 * 10 - 14 = 6 and 2 * 0 + 6 = 6;
        // unmirrored, the incoming handle stays on the point.
        QCOMPARE(elementAt(editor, 2), mirrored ? QPointF(6, 6) : QPointF(10, 0));
        QCOMPARE(nodeAt(editor, QPointF(6, 6)) != nullptr, mirrored);
    }

    void pointDragsItsHandles()
    {
        SingleNodeEditor editor;
        addThreePoints(editor);
        editor.setCurrentEditNodeIndex(1);
        // Spread the handles apart (Alt not held: the incoming handle mirrors).
        ControlNode* outgoing = nullptr;
        for (ControlNode* node : shownNodes(editor))
        {
            if (node->zValue() == 10)
                outgoing = node;
        }
        outgoing->setPos(14, -6);
        ControlNode* point = nodeAt(editor, QPointF(10, 0));
        QVERIFY(point);
        // The point moves by (2, 3), and both handles must shift by the same amount, in the path
        // and as nodes.
        point->setPos(12, 3);
        QCOMPARE(elementAt(editor, 3), QPointF(12, 3));
        QCOMPARE(elementAt(editor, 2), QPointF(6 + 2, 6 + 3));
        QCOMPARE(elementAt(editor, 4), QPointF(14 + 2, -6 + 3));
        QVERIFY(nodeAt(editor, QPointF(8, 9)));
        QVERIFY(nodeAt(editor, QPointF(16, -3)));
    }

    void closedPath()
    {
        QGraphicsScene scene;
        // The scene takes ownership of the added editor and deletes it, hence the heap object.
        auto* editor = new SingleNodeEditor;
        scene.addItem(editor);
        addThreePoints(*editor);
        editor->addPoint(QPointF(0, 0));
        editor->setCurrentEditNodeIndex(0);
        QCOMPARE(shownNodes(*editor).size(), 4);

        const int last = editor->path().elementCount() - 1;
        ControlNode* first = nullptr;
        for (ControlNode* node : shownNodes(*editor))
        {
            // Elements 0, 1, 8 and 9 all lie at (0, 0) here, so position alone cannot single out a
            // node; the raised one is left out and the first of the rest is taken.
            if (node->zValue() != 10 && node->pos() == QPointF(0, 0) && !first)
                first = node;
        }
        QVERIFY(first);
        first->setPos(-3, 4);
        QCOMPARE(elementAt(*editor, 0), elementAt(*editor, last));
        QCOMPARE(elementAt(*editor, last), QPointF(-3, 4));
    }

    void closedPathMirrorsAcrossTheSeam()
    {
        SingleNodeEditor editor;
        addThreePoints(editor);
        editor.addPoint(QPointF(0, 0));
        editor.setCurrentEditNodeIndex(3);
        QCOMPARE(shownNodes(editor).size(), 4);
        ControlNode* outgoing = nullptr;
        for (ControlNode* node : shownNodes(editor))
        {
            if (node->zValue() == 10)
                outgoing = node;
        }
        QVERIFY(outgoing);
        QSignalSpy changed(&editor, &SingleNodeEditor::PathChanged);
        outgoing->setPos(4, -5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(elementAt(editor, 1), QPointF(4, -5));
        // Element 8, the incoming handle of the closing point, mirrors element 1 through (0, 0):
        // (4, -5) becomes (-4, 5).
        QCOMPARE(elementAt(editor, editor.path().elementCount() - 2), QPointF(-4, 5));
    }

    void moveLastPoint()
    {
        SingleNodeEditor editor;
        editor.moveLastPoint(QPointF(1, 1));
        QCOMPARE(editor.path().elementCount(), 0);
        editor.addPoint(QPointF(0, 0));
        editor.moveLastPoint(QPointF(5, 5));
        QCOMPARE(editor.path().elementCount(), 1);
        QCOMPARE(elementAt(editor, 0), QPointF(5, 5));

        editor.addPoint(QPointF(10, 0));
        editor.moveLastPoint(QPointF(10, 8));
        QCOMPARE(elementAt(editor, 3), QPointF(10, 8));
        QCOMPARE(elementAt(editor, 2), QPointF(10, 8));
    }

    void staleNodeAfterRemoveLastPoint()
    {
        SingleNodeEditor editor;
        editor.removeLastPoint();
        QCOMPARE(editor.path().elementCount(), 0);

        addThreePoints(editor);
        editor.setCurrentEditNodeIndex(2);
        const QList<ControlNode*> nodes = shownNodes(editor);
        // The last point of an open path has no outgoing handle, so two nodes show rather than
        // three.
        QCOMPARE(nodes.size(), 2);
        // The removal takes one segment, 7 - 3 = 4 elements. The old node pointers are used
        // afterwards, so the nodes must outlive their point, and moving them must leave the path
        // alone.
        editor.removeLastPoint();
        QCOMPARE(editor.path().elementCount(), 4);
        const QPainterPath before = editor.path();
        QSignalSpy changed(&editor, &SingleNodeEditor::PathChanged);
        FreshLogCapture log;
        for (ControlNode* node : nodes)
            node->setPos(50, 50);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(editor.path(), before);
        QVERIFY(log.lines().isEmpty());
    }
};

VARNEX_TEST_MAIN(TestSingleNodeEditor)
#include "tst_singlenodeeditor.moc"
