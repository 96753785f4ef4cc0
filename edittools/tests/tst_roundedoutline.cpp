// The rounded corner outline: corner radii limited by the angle and the edge
// lengths, the arc fitted to a corner, and whole outlines whose fill is
// checked point by point against the analytic rounded rectangle.
#include "VNRoundedOutline.h"

#include <QtCore/QLineF>
#include <QtTest/QTest>

#include <cmath>

namespace
{
// Whether a point lies inside the rectangle with corners rounded by r.
bool RoundedInside(const QRectF& rect, double r, const QPointF& p)
{
    if (!rect.contains(p))
        return false;
    const double cx = std::min(std::max(p.x(), rect.left() + r), rect.right() - r);
    const double cy = std::min(std::max(p.y(), rect.top() + r), rect.bottom() - r);
    return std::hypot(p.x() - cx, p.y() - cy) <= r;
}

// Distance of a point from the border of that rounded rectangle, roughly:
// points this close are left out of the comparison (arcs are curves).
bool RoundedNearBorder(const QRectF& rect, double r, const QPointF& p)
{
    const double cx = std::min(std::max(p.x(), rect.left() + r), rect.right() - r);
    const double cy = std::min(std::max(p.y(), rect.top() + r), rect.bottom() - r);
    const bool inCorner = cx != p.x() && cy != p.y();
    if (inCorner)
        return std::fabs(std::hypot(p.x() - cx, p.y() - cy) - r) < 0.05;
    return std::fabs(p.x() - rect.left()) < 0.05 || std::fabs(p.x() - rect.right()) < 0.05 ||
           std::fabs(p.y() - rect.top()) < 0.05 || std::fabs(p.y() - rect.bottom()) < 0.05;
}

QList<QPointF> RoundedCorners(const QRectF& rect)
{
    return {rect.bottomLeft(), rect.topLeft(), rect.topRight(), rect.bottomRight()};
}

// The corner at b with the edge b-c at the given angle from the edge b-a.
QPointF RoundedTurn(const QPointF& b, double length, double degrees)
{
    QLineF line(b, b + QPointF(length, 0.0));
    line.setAngle(degrees);
    return line.p2();
}
} // namespace

class tst_RoundedOutline : public QObject
{
    Q_OBJECT
private slots:
    void limitByAngle_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("expected");
        // Edges of 10 (b-a) and 20 (b-c): up to a right angle the radius is
        // held below half the shorter edge times the angle's sine.
        QTest::newRow("45") << 45.0 << 100.0 << 10.0 * std::sin(M_PI / 4.0) * 0.5;
        QTest::newRow("45 small radius kept") << 45.0 << 2.0 << 2.0;
        QTest::newRow("90") << 90.0 << 100.0 << 5.0;
        QTest::newRow("135 obtuse unchanged") << 135.0 << 100.0 << 100.0;
        QTest::newRow("270 taken as 90") << 270.0 << 100.0 << 5.0;
    }
    void limitByAngle()
    {
        QFETCH(double, degrees);
        QFETCH(double, radius);
        QFETCH(double, expected);
        const QPointF b(50.0, 50.0);
        const QPointF a = RoundedTurn(b, 10.0, 0.0);
        const QPointF c = RoundedTurn(b, 20.0, degrees);
        QVERIFY(qAbs(LimitCornerRadius(a, b, c, radius) - expected) < 1e-9);
    }

    void fitRightAngle()
    {
        QPointF centre, t1, t2;
        double start = -1.0, sweep = -1.0;
        QVERIFY(FitCornerArc(QPointF(0, 10), QPointF(0, 0), QPointF(10, 0), centre, t1, t2, start, sweep, 2.0));
        QVERIFY(QLineF(centre, QPointF(2, 2)).length() < 1e-5);
        QVERIFY(QLineF(t1, QPointF(0, 2)).length() < 1e-5);
        QVERIFY(QLineF(t2, QPointF(2, 0)).length() < 1e-5);
        QVERIFY(qAbs(start - 180.0) < 1e-4);
        QVERIFY(qAbs(sweep + 90.0) < 1e-4);
    }

    // Parallel edges fit nothing and leave the angles alone; a radius too
    // large for the edges writes the tangent points but fails.
    void fitRefused()
    {
        QPointF centre(7, 7), t1(7, 7), t2(7, 7);
        double start = 11.0, sweep = 12.0;
        QVERIFY(!FitCornerArc(QPointF(0, 0), QPointF(5, 0), QPointF(10, 0), centre, t1, t2, start, sweep, 1.0));
        QCOMPARE(centre, QPointF(7, 7));
        QVERIFY(!FitCornerArc(QPointF(0, 3), QPointF(0, 0), QPointF(10, 0), centre, t1, t2, start, sweep, 5.0));
        QVERIFY(QLineF(t1, QPointF(0, 5)).length() < 1e-5);
        QCOMPARE(start, 11.0);
        QCOMPARE(sweep, 12.0);
    }

    void roundedRectangle_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("effective");
        QTest::newRow("10") << 10.0 << 10.0;
        QTest::newRow("40 lowered to half the short side") << 40.0 << 25.0;
    }
    void roundedRectangle()
    {
        QFETCH(double, radius);
        QFETCH(double, effective);
        const QRectF rect(10, 20, 100, 50);
        const QPainterPath outline = MakeRoundedOutline(RoundedCorners(rect), radius);
        QVERIFY(!outline.isEmpty());
        // Left open: filling closes it (with arcs meeting mid-side the end
        // falls on the start anyway).
        if (effective < 25.0)
            QVERIFY(outline.currentPosition() != QPointF(outline.elementAt(0)));
        QVERIFY(QRectF(outline.boundingRect()).adjusted(-1e-3, -1e-3, 1e-3, 1e-3).contains(rect));
        QVERIFY(rect.adjusted(-1e-3, -1e-3, 1e-3, 1e-3).contains(outline.boundingRect()));
        int compared = 0;
        for (double y = rect.top() - 2.0; y <= rect.bottom() + 2.0; y += 0.5)
        {
            for (double x = rect.left() - 2.0; x <= rect.right() + 2.0; x += 0.5)
            {
                const QPointF p(x + 0.13, y + 0.07);
                if (RoundedNearBorder(rect, effective, p))
                    continue;
                ++compared;
                if (outline.contains(p) != RoundedInside(rect, effective, p))
                    QFAIL(qPrintable(QStringLiteral("point %1,%2").arg(p.x()).arg(p.y())));
            }
        }
        QVERIFY(compared > 20000);
    }

    void unroundable_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("empty") << QList<QPointF>();
        QTest::newRow("collinear") << QList<QPointF>{{0, 0}, {10, 0}, {20, 0}, {20, 20}};
        QTest::newRow("repeated") << QList<QPointF>{{0, 0}, {10, 0}, {10, 0}, {10, 10}};
        QTest::newRow("one point") << QList<QPointF>{{3, 3}};
    }
    void unroundable()
    {
        QFETCH(QList<QPointF>, points);
        QVERIFY(MakeRoundedOutline(points, 5.0).isEmpty());
    }

    // An obtuse corner keeps its radius while the tangent points stay on its
    // edges; a triangle with a sharp corner still gives an outline within its bounds.
    void polygonCorners()
    {
        const QList<QPointF> hexagon{{0, 50}, {30, 0}, {90, 0}, {120, 50}, {90, 100}, {30, 100}};
        const QPainterPath rounded = MakeRoundedOutline(hexagon, 10.0);
        QVERIFY(!rounded.isEmpty());
        for (const QPointF& inner : {QPointF(60, 50), QPointF(20, 50), QPointF(100, 50)})
            QVERIFY(rounded.contains(inner));
        // The sharp vertices are cut off.
        QVERIFY(!rounded.contains(QPointF(1.0, 50.0)));
        QVERIFY(!rounded.contains(QPointF(30.5, 1.0)));

        const QList<QPointF> triangle{{0, 0}, {100, 10}, {0, 20}};
        const QPainterPath sharp = MakeRoundedOutline(triangle, 30.0);
        QVERIFY(!sharp.isEmpty());
        QVERIFY(QPolygonF(triangle.toVector()).boundingRect().adjusted(-1e-3, -1e-3, 1e-3, 1e-3).contains(
            sharp.boundingRect()));
    }
};

VARNEX_TEST_MAIN(tst_RoundedOutline)
#include "tst_roundedoutline.moc"
