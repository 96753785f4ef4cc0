// Path nodes: moving and mapping them, fuzzy comparison, their stream form,
// conversion to and from painter paths, the nearest point on a node list and
// the insertion of a node there.

#include "KLPathElement.h"
#include "KLPathElementStream.h"

#include <QtCore/QDataStream>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>
#include <QtTest/QtTest>

// Qt Test slots build node lists by hand, run one node operation or conversion on them and compare
// the outcome with literal values. A slot whose name ends in _data fills a table; the slot without
// that ending runs once per row and fetches its columns by name, so names and types must agree
// between the two. Node equality is fuzzy and leaves the broken flag out, so a test that cares
// about the flag reads it separately. No state passes between slots. The declaration below lets a
// node be stored in such a table.
Q_DECLARE_METATYPE(KLPathElement)

namespace
{
// The tolerance is absolute, 1e-9 on each axis, so it also works where the expected coordinate is
// 0.
bool ElemNear(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

// The elements of a painter path as (type, x, y) triples, for comparison.
QList<QList<double>> ElemElements(const QPainterPath& path)
{
    // A cubic takes three elements, the curve element and two data elements, so a moveTo and a
    // cubicTo give four triples. An empty path gives an empty list.
    QList<QList<double>> elements;
    for (int i = 0; i < path.elementCount(); ++i)
        elements.append({double(path.elementAt(i).type), path.elementAt(i).x, path.elementAt(i).y});
    return elements;
}

KLPathElement ElemNode(QPointF center, QPointF in, QPointF out, KLPathElement::ElementType type)
{
    return KLPathElement(center, in, out, type, false);
}
} // namespace

class tst_pathelement : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        const KLPathElement none;
        QCOMPARE(none.GetCenterPoint(), QPointF(0, 0));
        QCOMPARE(none.GetType(), KLPathElement::StartPoint);
        QVERIFY(!none.GetBrokenFlag());
        const KLPathElement point(QPointF(3, 4), KLPathElement::CurvePoint);
        QCOMPARE(point.GetInPoint(), QPointF(3, 4));
        QCOMPARE(point.GetOutPoint(), QPointF(3, 4));
        QVERIFY(!point.GetBrokenFlag());
    }

    void moves_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<KLPathElement>("expected");
        // The node is centre (1, 2), in (0, 2), out (3, 2).
        QTest::newRow("move keeps handle offsets")
            << 0 << ElemNode(QPointF(10, 20), QPointF(9, 20), QPointF(12, 20), KLPathElement::CurvePoint);
        // This row and the one before both pass (10, 20). MoveTo takes it as the new centre, so
        // the shift is (9, 18) and the in handle (0, 2) goes to (9, 20). Translate takes it as the
        // shift, so the same handle goes to (10, 22).
        QTest::newRow("translate moves all points")
            << 1 << ElemNode(QPointF(11, 22), QPointF(10, 22), QPointF(13, 22), KLPathElement::CurvePoint);
        QTest::newRow("transform maps all points")
            << 2 << ElemNode(QPointF(2, 4), QPointF(0, 4), QPointF(6, 4), KLPathElement::CurvePoint);
    }

    void moves()
    {
        QFETCH(int, kind);
        QFETCH(KLPathElement, expected);
        // The flag starts set, so an operation that rebuilt the node and dropped the flag would be
        // caught.
        KLPathElement node(QPointF(1, 2), QPointF(0, 2), QPointF(3, 2), KLPathElement::CurvePoint, true);
        if (kind == 0)
            node.MoveTo(QPointF(10, 20));
        else if (kind == 1)
            node.Translate(QPointF(10, 20));
        else
            node.Transfrom(QTransform::fromScale(2, 2));
        QCOMPARE(node, expected);
        QVERIFY(node.GetBrokenFlag());
    }

    void equality_data()
    {
        QTest::addColumn<KLPathElement>("other");
        QTest::addColumn<bool>("equal");
        // Two differences that must not count share this row: coordinates off by 1e-13 and the
        // opposite broken flag.
        QTest::newRow("within 1e-12, other flag")
            << KLPathElement(QPointF(1 + 1e-13, 2), QPointF(0, 2 - 1e-13), QPointF(3, 2), KLPathElement::LinePoint,
                             true)
            << true;
        QTest::newRow("centre apart") << ElemNode(QPointF(1 + 1e-9, 2), QPointF(0, 2), QPointF(3, 2),
                                                  KLPathElement::LinePoint)
                                      << false;
        QTest::newRow("out point apart")
            << ElemNode(QPointF(1, 2), QPointF(0, 2), QPointF(3, 2.5), KLPathElement::LinePoint) << false;
        QTest::newRow("other type")
            << ElemNode(QPointF(1, 2), QPointF(0, 2), QPointF(3, 2), KLPathElement::CurvePoint) << false;
    }

    void equality()
    {
        QFETCH(KLPathElement, other);
        QFETCH(bool, equal);
        const KLPathElement node(QPointF(1, 2), QPointF(0, 2), QPointF(3, 2), KLPathElement::LinePoint, false);
        QCOMPARE(node == other, equal);
        QCOMPARE(node != other, !equal);
    }

    void streamForm()
    {
        const KLPathElement node(QPointF(1, 2), QPointF(3, 4), QPointF(5, 6), KLPathElement::CurvePoint, true);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << node;
        }
        // Six doubles of 8 bytes and two qint32 of 4 bytes make 48 + 8 = 56.
        QCOMPARE(bytes.size(), 56);
        QDataStream fields(bytes);
        double values[6];
        for (double& value : values)
            fields >> value;
        QCOMPARE(values[0], 1.0);
        QCOMPARE(values[5], 6.0);
        qint32 type = 0;
        qint32 broken = 0;
        fields >> type >> broken;
        // CurvePoint is stored as 3, so the enum values are part of the stored form and cannot be
        // renumbered freely.
        QCOMPARE(type, qint32(3));
        QCOMPARE(broken, qint32(1));

        // Any non-zero flag reads as set.
        bytes[55] = 7;
        KLPathElement back;
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back, node);
        QVERIFY(back.GetBrokenFlag());

        // A cut node leaves the target as it was.
        KLPathElement untouched(QPointF(9, 9), KLPathElement::LinePoint);
        // 50 bytes hold the 48 bytes of the three points and half of the type. A reader that
        // filled the target field by field would have moved its centre to (1, 2) before failing.
        QDataStream cut(bytes.left(50));
        cut >> untouched;
        QVERIFY(cut.status() != QDataStream::Ok);
        QCOMPARE(untouched.GetCenterPoint(), QPointF(9, 9));
    }

    // A stored type outside the four kinds marks the stream corrupt and
    // leaves the target as it was.
    void streamTypeOutOfSet_data()
    {
        QTest::addColumn<qint32>("type");
        QTest::newRow("-1") << qint32(-1);
        QTest::newRow("4") << qint32(4);
        QTest::newRow("INT_MAX") << qint32(0x7FFFFFFF);
    }
    void streamTypeOutOfSet()
    {
        QFETCH(qint32, type);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // The node is complete and its flag is valid, so the type is the one thing to refuse.
            // A short stream would give a different status from the one checked below.
            out << QPointF(1, 2) << QPointF(3, 4) << QPointF(5, 6) << type << qint32(0);
        }
        KLPathElement untouched(QPointF(9, 9), KLPathElement::LinePoint);
        QDataStream in(bytes);
        in >> untouched;
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QCOMPARE(untouched.GetCenterPoint(), QPointF(9, 9));
        QCOMPARE(untouched.GetType(), KLPathElement::LinePoint);
    }

    void convertFrom_data()
    {
        QTest::addColumn<KLPathNodes>("nodes");
        QTest::addColumn<QList<QList<double>>>("expected");
        QTest::newRow("empty") << KLPathNodes() << QList<QList<double>>();
        QPainterPath single;
        // The expected path is a lone moveTo although the node below is a LinePoint: the first
        // node opens a figure whatever its type.
        single.moveTo(3, 4);
        QTest::newRow("single node") << KLPathNodes{KLPathElement(QPointF(3, 4), KLPathElement::LinePoint)}
                                     << ElemElements(single);
        QPainterPath lines;
        lines.moveTo(0, 0);
        lines.lineTo(10, 0);
        lines.moveTo(20, 20);
        lines.lineTo(30, 20);
        QTest::newRow("lines and a second figure")
            << KLPathNodes{KLPathElement(QPointF(0, 0), KLPathElement::StartPoint),
                           KLPathElement(QPointF(10, 0), KLPathElement::LinePoint),
                           KLPathElement(QPointF(20, 20), KLPathElement::StartPoint),
                           KLPathElement(QPointF(30, 20), KLPathElement::LinePoint)}
            << ElemElements(lines);
        // One curve end is enough to make a segment a cubic. The line node has its handles on its
        // centre, so the second cubic has the curve node's out handle (6, 2) and (10, 0) itself as
        // controls.
        QPainterPath curveThenLine;
        curveThenLine.moveTo(0, 0);
        curveThenLine.cubicTo(QPointF(0, 0), QPointF(4, 8), QPointF(5, 5));
        curveThenLine.cubicTo(QPointF(6, 2), QPointF(10, 0), QPointF(10, 0));
        QTest::newRow("line after curve is a cubic")
            << KLPathNodes{KLPathElement(QPointF(0, 0), KLPathElement::StartPoint),
                           ElemNode(QPointF(5, 5), QPointF(4, 8), QPointF(6, 2), KLPathElement::CurvePoint),
                           KLPathElement(QPointF(10, 0), KLPathElement::LinePoint)}
            << ElemElements(curveThenLine);
        // A segment takes the out handle of its first node and the in handle of its second, so
        // (-1, -5) and (11, -5) do not reach the painter path.
        QPainterPath curveStart;
        curveStart.moveTo(0, 0);
        curveStart.cubicTo(QPointF(1, 5), QPointF(9, 5), QPointF(10, 0));
        QTest::newRow("curve start uses its out handle")
            << KLPathNodes{ElemNode(QPointF(0, 0), QPointF(-1, -5), QPointF(1, 5), KLPathElement::CurveStartPoint),
                           ElemNode(QPointF(10, 0), QPointF(9, 5), QPointF(11, -5), KLPathElement::CurvePoint)}
            << ElemElements(curveStart);
    }

    void convertFrom()
    {
        QFETCH(KLPathNodes, nodes);
        QFETCH(QList<QList<double>>, expected);
        QCOMPARE(ElemElements(ConvertFrom(nodes)), expected);
    }

    void convertToOneCubic()
    {
        QPainterPath cubic;
        cubic.moveTo(0, 0);
        cubic.cubicTo(QPointF(2, 5), QPointF(8, 5), QPointF(10, 0));
        // Four path elements fold into two nodes: the first control (2, 5) becomes the out handle
        // of the node before it, the second control (8, 5) the in handle of the end node. Handles
        // with no segment on their side stay on the centre. The opening node comes out as
        // CurvePoint and still converts back, because it is first in the list.
        const KLPathNodes nodes = ConvertTo(cubic);
        const KLPathNodes expected{
            ElemNode(QPointF(0, 0), QPointF(0, 0), QPointF(2, 5), KLPathElement::CurvePoint),
            ElemNode(QPointF(10, 0), QPointF(8, 5), QPointF(10, 0), KLPathElement::CurvePoint)};
        QCOMPARE(nodes, expected);
        QCOMPARE(ElemElements(ConvertFrom(nodes)), ElemElements(cubic));
    }

    void convertToLinesRoundTrip()
    {
        QPainterPath lines;
        lines.moveTo(1, 1);
        lines.lineTo(5, 1);
        lines.lineTo(5, 7);
        lines.moveTo(20, 20);
        lines.lineTo(25, 20);
        const KLPathNodes nodes = ConvertTo(lines);
        QCOMPARE(nodes.size(), 5);
        // This type is what keeps the round trip from joining (5, 7) to (20, 20).
        QCOMPARE(nodes[3].GetType(), KLPathElement::StartPoint);
        QCOMPARE(nodes[4].GetType(), KLPathElement::LinePoint);
        QCOMPARE(nodes[4].GetOutPoint(), QPointF(25, 20));
        QCOMPARE(ElemElements(ConvertFrom(nodes)), ElemElements(lines));
        QVERIFY(ConvertTo(QPainterPath()).isEmpty());
    }

    void transformPath()
    {
        KLPathNodes empty;
        TransformPath(empty, QTransform::fromTranslate(5, 5));
        QVERIFY(empty.isEmpty());
        KLPathNodes nodes{ElemNode(QPointF(1, 1), QPointF(0, 1), QPointF(2, 1), KLPathElement::CurvePoint),
                          KLPathElement(QPointF(4, 4), KLPathElement::LinePoint)};
        TransformPath(nodes, QTransform::fromTranslate(10, -1));
        QCOMPARE(nodes[0], ElemNode(QPointF(11, 0), QPointF(10, 0), QPointF(12, 0), KLPathElement::CurvePoint));
        QCOMPARE(nodes[1], KLPathElement(QPointF(14, 3), KLPathElement::LinePoint));
    }

    void nearestPoint_data()
    {
        QTest::addColumn<KLPathNodes>("nodes");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("nearest");
        // A segment is named by the index of the node it starts at, and t runs from 0 there to 1
        // at the next node. With no segment to measure, the values are -1 and 0.
        QTest::addColumn<int>("segment");
        QTest::addColumn<double>("t");
        const KLPathNodes line{KLPathElement(QPointF(0, 0), KLPathElement::StartPoint),
                               KLPathElement(QPointF(10, 0), KLPathElement::LinePoint)};
        QTest::newRow("no nodes") << KLPathNodes() << QPointF(3, 4) << QPointF(3, 4) << -1 << 0.0;
        QTest::newRow("one node") << KLPathNodes{KLPathElement(QPointF(7, 8), KLPathElement::LinePoint)}
                                  << QPointF(3, 4) << QPointF(7, 8) << -1 << 0.0;
        QTest::newRow("line middle") << line << QPointF(5, 3) << QPointF(5, 0) << 0 << 0.5;
        QTest::newRow("before the line") << line << QPointF(-4, 2) << QPointF(0, 0) << 0 << 0.0;
        QTest::newRow("past the line") << line << QPointF(14, 2) << QPointF(10, 0) << 0 << 1.0;
        // A node that starts a figure does not end a segment, so there is nothing to measure and
        // the first node's centre is returned.
        QTest::newRow("only figure starts")
            << KLPathNodes{KLPathElement(QPointF(0, 0), KLPathElement::StartPoint),
                           KLPathElement(QPointF(10, 0), KLPathElement::CurveStartPoint)}
            << QPointF(5, 3) << QPointF(0, 0) << -1 << 0.0;
        // The gap from (0, 10) to (10, 0) passes about 1.41 from (3, 5), nearer than the expected
        // point at distance 3, so measuring it by mistake would change the result.
        QTest::newRow("segment into a figure start skipped")
            << KLPathNodes{KLPathElement(QPointF(0, 0), KLPathElement::StartPoint),
                           KLPathElement(QPointF(0, 10), KLPathElement::LinePoint),
                           KLPathElement(QPointF(10, 0), KLPathElement::StartPoint),
                           KLPathElement(QPointF(20, 0), KLPathElement::LinePoint)}
            << QPointF(3, 5) << QPointF(0, 5) << 0 << 0.5;
        // The path runs to (10, 0) and back, so (5, 0) lies on both segments. A later segment has
        // to be strictly nearer to win.
        QTest::newRow("earlier segment wins a tie")
            << KLPathNodes{KLPathElement(QPointF(0, 0), KLPathElement::StartPoint),
                           KLPathElement(QPointF(10, 0), KLPathElement::LinePoint),
                           KLPathElement(QPointF(0, 0), KLPathElement::LinePoint)}
            << QPointF(5, 2) << QPointF(5, 0) << 0 << 0.5;
        // At t = 0.5 the cubic weighs its points 1, 3, 3, 1 over 8: x is (30 + 10) / 8 = 5 and y
        // is (30 + 30) / 8 = 7.5.
        QTest::newRow("symmetric curve")
            << KLPathNodes{ElemNode(QPointF(0, 0), QPointF(0, 0), QPointF(0, 10), KLPathElement::CurveStartPoint),
                           ElemNode(QPointF(10, 0), QPointF(10, 10), QPointF(10, 0), KLPathElement::CurvePoint)}
            << QPointF(5, 20) << QPointF(5, 7.5) << 0 << 0.5;
    }

    void nearestPoint()
    {
        QFETCH(KLPathNodes, nodes);
        QFETCH(QPointF, point);
        QFETCH(QPointF, nearest);
        QFETCH(int, segment);
        QFETCH(double, t);
        // No row expects 99, so an output that NearestPoint leaves unwritten fails the checks,
        // also when there is no segment.
        int foundSegment = 99;
        double foundT = 99;
        const QPointF found = NearestPoint(point, nodes, &foundSegment, &foundT);
        QVERIFY2(ElemNear(found, nearest), qPrintable(QStringLiteral("%1,%2").arg(found.x()).arg(found.y())));
        QCOMPARE(foundSegment, segment);
        QVERIFY(std::abs(foundT - t) < 1e-9);
        QVERIFY(ElemNear(NearestPoint(point, nodes, nullptr, nullptr), nearest));
    }

    void insertOnLine()
    {
        KLPathNodes nodes{KLPathElement(QPointF(0, 0), KLPathElement::StartPoint),
                          KLPathElement(QPointF(10, 0), KLPathElement::LinePoint)};
        QCOMPARE(InsertPoint(QPointF(5, 3), nodes), 1);
        QCOMPARE(nodes.size(), 3);
        QVERIFY(ElemNear(nodes[1].GetCenterPoint(), QPointF(5, 0)));
        // The line is split like a cubic whose controls sit on its ends. Halving x values 0, 0,
        // 10, 10 gives 0, 5, 10, then 2.5 and 7.5, then 5. The new handles therefore lie off the
        // centre, while the facing handles of the neighbours stay on theirs.
        QVERIFY(ElemNear(nodes[1].GetInPoint(), QPointF(2.5, 0)));
        QVERIFY(ElemNear(nodes[1].GetOutPoint(), QPointF(7.5, 0)));
        QCOMPARE(nodes[1].GetType(), KLPathElement::LinePoint);
        QCOMPARE(nodes[0].GetOutPoint(), QPointF(0, 0));
        QCOMPARE(nodes[2].GetInPoint(), QPointF(10, 0));
    }

    void insertOnCurve()
    {
        KLPathNodes nodes{ElemNode(QPointF(0, 0), QPointF(0, 0), QPointF(0, 10), KLPathElement::CurveStartPoint),
                          ElemNode(QPointF(10, 0), QPointF(10, 10), QPointF(10, 0), KLPathElement::CurvePoint)};
        QCOMPARE(InsertPoint(QPointF(5, 20), nodes), 1);
        QCOMPARE(nodes.size(), 3);
        QCOMPARE(nodes[1].GetType(), KLPathElement::CurvePoint);
        // Repeated halving of the four points gives (0, 5), (5, 10), (10, 5), then (2.5, 7.5),
        // (7.5, 7.5), then (5, 7.5). The neighbours' facing handles must shrink to (0, 5) and (10,
        // 5), or the curve would change shape.
        QVERIFY(ElemNear(nodes[1].GetCenterPoint(), QPointF(5, 7.5)));
        QVERIFY(ElemNear(nodes[1].GetInPoint(), QPointF(2.5, 7.5)));
        QVERIFY(ElemNear(nodes[1].GetOutPoint(), QPointF(7.5, 7.5)));
        QVERIFY(ElemNear(nodes[0].GetOutPoint(), QPointF(0, 5)));
        QVERIFY(ElemNear(nodes[2].GetInPoint(), QPointF(10, 5)));
    }

    void insertRefused_data()
    {
        QTest::addColumn<KLPathNodes>("nodes");
        QTest::addColumn<QPointF>("point");
        const KLPathNodes line{KLPathElement(QPointF(0, 0), KLPathElement::StartPoint),
                               KLPathElement(QPointF(10, 0), KLPathElement::LinePoint)};
        QTest::newRow("no nodes") << KLPathNodes() << QPointF(1, 1);
        QTest::newRow("one node") << KLPathNodes{KLPathElement(QPointF(7, 8), KLPathElement::StartPoint)}
                                  << QPointF(1, 1);
        // The nearest point is held at a node that already exists, so inserting would only double
        // that node.
        QTest::newRow("nearest is the start") << line << QPointF(-5, 1);
        QTest::newRow("nearest is the end") << line << QPointF(15, -1);
    }

    void insertRefused()
    {
        QFETCH(KLPathNodes, nodes);
        QFETCH(QPointF, point);
        const KLPathNodes before = nodes;
        QCOMPARE(InsertPoint(point, nodes), -1);
        QCOMPARE(nodes, before);
    }
};

VARNEX_TEST_MAIN(tst_pathelement)
#include "tst_pathelement.moc"
