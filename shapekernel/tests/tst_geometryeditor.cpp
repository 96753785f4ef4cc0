/*
 * Checks removing and moving points of a path through GeometryEditor. The editor works on the
 * caller's own path: the tests hand it over with setPath and then read their local variable to see
 * the changes. Points to remove are counted by node, meaning points on the curve, while setPos
 * counts path elements. Indexes out of range and calls before setPath must leave the points as
 * they are.
 */
#include "GeometryEditor.h"

#include <QtGui/QPainterPath>

namespace
{
// Type and position of one path element, so that a wrong element kind fails a comparison just as a
// wrong point does.
struct PathElement
{
    int type;
    QPointF at;
    bool operator==(const PathElement& other) const { return type == other.type && at == other.at; }
};

// How QtTest shows an element when a comparison fails.
char* toString(const PathElement& element)
{
    // QtTest frees the returned text after printing it, so it has to be a fresh allocation.
    return QTest::toString(QStringLiteral("%1 (%2, %3)").arg(element.type).arg(element.at.x()).arg(element.at.y()));
}

QList<PathElement> elementsOf(const QPainterPath& path)
{
    QList<PathElement> list;
    for (int i = 0; i < path.elementCount(); ++i)
        list.append(PathElement{path.elementAt(i).type, path.elementAt(i)});
    return list;
}

// The control points all differ, which lets an expected list show exactly which curve survived a
// removal.
const QPointF PointA(0, 0), PointB(10, 0), PointE(20, 10), FirstC1(1, 5), FirstC2(9, 5), SecondC1(11, -5),
    SecondC2(19, 5);

QPainterPath lines()
{
    QPainterPath path;
    path.moveTo(PointA);
    path.lineTo(PointB);
    path.lineTo(PointE);
    return path;
}

QPainterPath cubics()
{
    QPainterPath path;
    path.moveTo(PointA);
    path.cubicTo(FirstC1, FirstC2, PointB);
    path.cubicTo(SecondC1, SecondC2, PointE);
    return path;
}
} // namespace

Q_DECLARE_METATYPE(QList<PathElement>)


class TestGeometryEditor : public QObject
{
    Q_OBJECT

private slots:
    void removePoint_data()
    {
        QTest::addColumn<bool>("curved");
        QTest::addColumn<int>("node");
        QTest::addColumn<QList<PathElement>>("expected");

        const int move = QPainterPath::MoveToElement, line = QPainterPath::LineToElement,
                  curve = QPainterPath::CurveToElement, data = QPainterPath::CurveToDataElement;
        // Expected where the index names no node: the same elements in the same order.
        const QList<PathElement> allLines{{move, PointA}, {line, PointB}, {line, PointE}};
        const QList<PathElement> allCubics{{move, PointA}, {curve, FirstC1}, {data, FirstC2}, {data, PointB},
                                           {curve, SecondC1}, {data, SecondC2}, {data, PointE}};
        // The next point takes over as the start, so its line element turns into a move.
        QTest::newRow("lines, node 0") << false << 0 << QList<PathElement>{{move, PointB}, {line, PointE}};
        QTest::newRow("lines, node 1") << false << 1 << QList<PathElement>{{move, PointA}, {line, PointE}};
        QTest::newRow("lines, node 2") << false << 2 << QList<PathElement>{{move, PointA}, {line, PointB}};
        QTest::newRow("lines, negative") << false << -1 << allLines;
        // Three lines' elements have indexes 0 to 2, so 3 is the first index past them.
        QTest::newRow("lines, at element count") << false << 3 << allLines;
        // The first curve goes with its two control points, and the path now starts at the old
        // joint.
        QTest::newRow("cubics, node 0") << true << 0
                                        << QList<PathElement>{{move, PointB}, {curve, SecondC1}, {data, SecondC2}, {data, PointE}};
        // Removing the joint drops the curve that ends in it. The second curve keeps its own
        // control points but now starts from the first point.
        QTest::newRow("cubics, node 1") << true << 1
                                        << QList<PathElement>{{move, PointA}, {curve, SecondC1}, {data, SecondC2}, {data, PointE}};
        QTest::newRow("cubics, node 2") << true << 2
                                        << QList<PathElement>{{move, PointA}, {curve, FirstC1}, {data, FirstC2}, {data, PointB}};
        QTest::newRow("cubics, negative") << true << -4 << allCubics;
        // Index 5 is a valid element of the seven, but there are just three nodes, 0 to 2.
        QTest::newRow("cubics, past the nodes") << true << 5 << allCubics;
    }

    void removePoint()
    {
        QFETCH(bool, curved);
        QFETCH(int, node);
        QFETCH(QList<PathElement>, expected);

        QPainterPath path = curved ? cubics() : lines();
        // Differs from the default rule, so the test can tell a rebuilt path from one left alone.
        path.setFillRule(Qt::WindingFill);
        GeometryEditor editor;
        editor.setPath(path);
        editor.removePoint(node);
        QCOMPARE(elementsOf(path), expected);
        // The rebuilt path has a new path's fill rule.
        QCOMPARE(path.fillRule(), Qt::OddEvenFill);
    }

    void removePointPastTheElements()
    {
        QPainterPath path = lines();
        path.setFillRule(Qt::WindingFill);
        GeometryEditor editor;
        // No path has been set yet, and the call must simply do nothing.
        editor.removePoint(0);
        editor.setPath(path);
        // Index 4 is beyond the element count of 3, so the path is not even rebuilt, and the
        // winding rule survives. Index 3 in the rows above does rebuild it.
        editor.removePoint(4);
        // Comparing whole paths covers the fill rule as well as the elements.
        QCOMPARE(path, [] {
            QPainterPath untouched = lines();
            untouched.setFillRule(Qt::WindingFill);
            return untouched;
        }());
    }

    void setPos()
    {
        QPainterPath path = lines();
        GeometryEditor editor;
        editor.setPos(0, QPointF(5, 5));
        editor.setPath(path);
        // Entries are judged one by one: -1 and 99 are skipped, and the valid entry between them
        // still takes effect.
        editor.setPos({{-1, QPointF(7, 7)}, {0, QPointF(1, 2)}, {99, QPointF(8, 8)}});
        QCOMPARE(QPointF(path.elementAt(0)), QPointF(1, 2));
        QCOMPARE(QPointF(path.elementAt(1)), PointB);
        QCOMPARE(QPointF(path.elementAt(2)), PointE);
        editor.setPos(2, QPointF(3, 3));
        // An index equal to the element count is ignored and does not append a point.
        editor.setPos(3, QPointF(4, 4));
        QCOMPARE(QPointF(path.elementAt(2)), QPointF(3, 3));
        QCOMPARE(path.elementCount(), 3);
    }
};

VARNEX_TEST_MAIN(TestGeometryEditor)
#include "tst_geometryeditor.moc"
