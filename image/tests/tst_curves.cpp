/*
 * Checks KLCurvesTransformation against results reached by another route: a closed formula for
 * three points, the conditions a natural cubic spline has to meet, and a few fixed entries.
 * Several checks send all 256 values through the call operator on the red channel and compare the
 * resulting table. Others call BuildSplineParts directly and hand the vectors it fills to
 * SplineValue, together with the same points. A curve of two points is expected to act as if a
 * rounded midpoint had been added.
 */
#include "KLCurvesTransformation.h"
#include "ToneProbes.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using Curve = QVector<QPoint>;

namespace
{
// The table of a curve read back through the call operator: the curve on red,
// identity curves elsewhere.
QVector<int> TableOf(const Curve& curve)
{
    // Slot 0 is the master curve, applied after the channel curves, and slot 1 is red. With an
    // identity master the red value read back is the plain result of the curve.
    const Curve identity = {QPoint(0, 0), QPoint(255, 255)};
    const Curve curves[4] = {identity, curve, identity, identity};
    const KLCurvesTransformation transformation(curves);
    QVector<int> table;
    for (int x = 0; x < 256; ++x)
    {
        // The operator changes the pixel in place, so each x starts from a fresh one.
        KLRGBA32i pixel(0x80000000u);
        pixel.r = quint8(x);
        transformation(pixel);
        table << pixel.r;
    }
    return table;
}

int Rounded(double value)
{
    // Halves go up: 254.5 becomes 255. The limits are tested on the double, before the cast,
    // because steep curves give values far outside int and converting those would be undefined.
    const double v = std::trunc(value + 0.5);
    return v < 0 ? 0 : (v > 255 ? 255 : int(v));
}

// The natural cubic spline through three points in closed form: the second
// derivative at the middle point is M = 3 (s1 - s0) / (h0 + h1) and 0 at both
// ends; each end segment continues beyond its end point.
QVector<int> ThreePointTable(QPointF p0, QPointF p1, QPointF p2)
{
    // QPointF makes the coordinates doubles before they are subtracted, so 0 - least does not
    // overflow. The widths are divisors: the x of neighbouring points must differ.
    const double h0 = p1.x() - p0.x();
    const double h1 = p2.x() - p1.x();
    const double s0 = (p1.y() - p0.y()) / h0;
    const double s1 = (p2.y() - p1.y()) / h1;
    const double m = 3 * (s1 - s0) / (h0 + h1);
    QVector<int> table;
    for (int x = 0; x < 256; ++x)
    {
        if (x < p1.x())
        {
            // t is negative left of p0, which continues the first cubic to the entries before it.
            // At t = h0 the two terms with m cancel and s0 * h0 leads exactly to p1.y.
            const double t = x - p0.x();
            table << Rounded(p0.y() + (s0 - h0 * m / 6) * t + m / (6 * h0) * t * t * t);
        }
        else
        {
            // x = p1.x lands here with t = 0 and gives p1.y. The factor of t is the slope with
            // which the first segment arrives, and x beyond p2 needs no branch of its own.
            const double t = x - p1.x();
            table << Rounded(p1.y() + (s1 - h1 * m / 3) * t + m / 2 * t * t - m / (6 * h1) * t * t * t);
        }
    }
    return table;
}
} // namespace

class TestCurves : public QObject
{
    Q_OBJECT
private slots:
    void threePointCurves_data()
    {
        QTest::addColumn<Curve>("curve");
        // The points the spline is expected to run through. A curve of two points gains a middle
        // one with halves rounded up: x is (30 + 201) / 2 = 115.5, so 116, and y is (10 + 240) / 2
        // = 125. Curves of three points stay as they are.
        QTest::addColumn<Curve>("splinePoints");
        QTest::newRow("identity line") << Curve{QPoint(0, 0), QPoint(255, 255)}
                                       << Curve{QPoint(0, 0), QPoint(128, 128), QPoint(255, 255)};
        QTest::newRow("falling line") << Curve{QPoint(0, 255), QPoint(255, 0)}
                                      << Curve{QPoint(0, 255), QPoint(128, 128), QPoint(255, 0)};
        QTest::newRow("two inner points") << Curve{QPoint(30, 10), QPoint(201, 240)}
                                          << Curve{QPoint(30, 10), QPoint(116, 125), QPoint(201, 240)};
        QTest::newRow("brightening") << Curve{QPoint(0, 0), QPoint(100, 160), QPoint(255, 255)}
                                     << Curve{QPoint(0, 0), QPoint(100, 160), QPoint(255, 255)};
        // The second segment leaves (40, 250) with a slope of about 5.27, so x = 42 already gives
        // about 260.4 and must be limited to 255.
        QTest::newRow("overshoot clamped") << Curve{QPoint(0, 0), QPoint(40, 250), QPoint(255, 255)}
                                           << Curve{QPoint(0, 0), QPoint(40, 250), QPoint(255, 255)};
        QTest::newRow("last point left of 255") << Curve{QPoint(0, 0), QPoint(100, 200), QPoint(200, 100)}
                                                << Curve{QPoint(0, 0), QPoint(100, 200), QPoint(200, 100)};
        QTest::newRow("first point right of 0") << Curve{QPoint(50, 30), QPoint(120, 90), QPoint(255, 250)}
                                                << Curve{QPoint(50, 30), QPoint(120, 90), QPoint(255, 250)};
        // Far-out values from a damaged record: the spline values leave the int
        // range and are limited, not undefined.
        const int most = std::numeric_limits<int>::max();
        const int least = std::numeric_limits<int>::min();
        QTest::newRow("extreme y") << Curve{QPoint(0, least), QPoint(255, most)}
                                   << Curve{QPoint(0, least), QPoint(128, 0), QPoint(255, most)};
        // Here m is -3 * most, and at x = 255 the continued second segment reaches about 1.7e16.
        QTest::newRow("steep") << Curve{QPoint(0, 0), QPoint(1, most), QPoint(2, 0)}
                               << Curve{QPoint(0, 0), QPoint(1, most), QPoint(2, 0)};
    }
    void threePointCurves()
    {
        QFETCH(Curve, curve);
        QFETCH(Curve, splinePoints);
        QCOMPARE(TableOf(curve), ThreePointTable(splinePoints[0], splinePoints[1], splinePoints[2]));
    }

    void namedEntries()
    {
        QVector<int> identity;
        for (int x = 0; x < 256; ++x)
            identity << x;
        QCOMPARE(TableOf({QPoint(0, 0), QPoint(255, 255)}), identity);

        const QVector<int> falling = TableOf({QPoint(0, 255), QPoint(255, 0)});
        QCOMPARE(falling[0], 255);
        // The midpoint is (128, 128), while 255 - x would give 127 there. This lifts the curve
        // slightly: entry 45 is about 210.507, so 211 instead of 210.
        QCOMPARE(falling[45], 211);
        QCOMPARE(falling[255], 0);
        bool bent = false;
        for (int x = 0; x < 256; ++x)
        {
            if (x > 0)
                QVERIFY(falling[x] <= falling[x - 1]);
            // At least one entry must leave the straight line, so a plain 255 - x would fail even
            // though both ends match.
            bent = bent || falling[x] != 255 - x;
        }
        QVERIFY(bent);
    }

    // Equal x leaves every coefficient 0: each entry is the y of the point that
    // starts its segment.
    void equalXIsAStep()
    {
        QVector<int> expected;
        // The two points gain a middle one at (10, 125). Values right of 10 therefore show 125,
        // not the 200 of the last point, which starts no segment.
        for (int x = 0; x < 256; ++x)
            expected << (x <= 10 ? 50 : 125);
        QCOMPARE(TableOf({QPoint(10, 50), QPoint(10, 200)}), expected);

        QVector<double> cubic, quadratic, linear;
        // x falls from 90 to 80. One such pair is enough to leave all coefficients at 0, including
        // those of the rising part from 0 to 90.
        KLCurvesTransformation::BuildSplineParts({QPoint(0, 0), QPoint(90, 10), QPoint(80, 20)}, cubic, quadratic, linear);
        QCOMPARE(cubic, QVector<double>(3, 0.0));
        QCOMPARE(quadratic, QVector<double>(3, 0.0));
        QCOMPARE(linear, QVector<double>(3, 0.0));
    }

    // The spline of many points passes through them, is smooth to the second
    // derivative at the inner points and straight at both ends.
    void naturalSplineConditions()
    {
        const Curve points = {QPoint(0, 10), QPoint(40, 90), QPoint(90, 60), QPoint(150, 200), QPoint(200, 180), QPoint(255, 250)};
        QVector<double> c, q, l;
        KLCurvesTransformation::BuildSplineParts(points, c, q, l);
        const int n = points.size();
        // There is one entry per point but one segment fewer, so the last entry stays 0. q is half
        // the curvature at its point, hence q[0] = 0 for a straight start.
        QCOMPARE(c.size(), n);
        QCOMPARE(c[n - 1], 0.0);
        QCOMPARE(q[n - 1], 0.0);
        QCOMPARE(l[n - 1], 0.0);
        QCOMPARE(q[0], 0.0);
        for (int i = 0; i < n - 1; ++i)
        {
            const double h = points[i + 1].x() - points[i].x();
            // Each segment is a cubic in the distance h from its left point, whose y is the
            // constant term. Slope and curvature are its derivatives at the right end.
            const double value = ((c[i] * h + q[i]) * h + l[i]) * h + points[i].y();
            const double slope = (3 * c[i] * h + 2 * q[i]) * h + l[i];
            const double curvature = 6 * c[i] * h + 2 * q[i];
            QVERIFY(qAbs(value - points[i + 1].y()) < 1e-9);
            // At an inner point the slope and curvature must equal l and 2 * q of the next
            // segment. The last segment has no successor, so its curvature must end at 0.
            if (i + 1 < n - 1)
            {
                QVERIFY(qAbs(slope - l[i + 1]) < 1e-9);
                QVERIFY(qAbs(curvature - 2 * q[i + 1]) < 1e-9);
            }
            else
            {
                QVERIFY(qAbs(curvature) < 1e-9);
            }
        }
        for (const QPoint& p : points)
            QCOMPARE(KLCurvesTransformation::SplineValue(p.x(), points, c, q, l), p.y());
    }

    void channelsThenMaster()
    {
        const Curve identity = {QPoint(0, 0), QPoint(255, 255)};
        // (128, 127) lies on the line, so this curve is exactly 255 - x, unlike the two-point
        // falling line.
        const Curve inverted = {QPoint(0, 255), QPoint(128, 127), QPoint(255, 0)};
        const Curve darker = {QPoint(0, 0), QPoint(128, 64), QPoint(255, 255)};
        const Curve curves[4] = {darker, inverted, identity, identity};
        const QVector<int> master = TableOf(darker);
        const QVector<int> red = TableOf(inverted);
        const KLCurvesTransformation transformation(curves);
        // The order shows in the result: red 127 becomes 128 and then 64 through the master.
        // Master first would give 63 and then 192.
        const QString mismatch = ToneProbes::FirstMismatch([&](KLRGBA32i& p) { transformation(p); },
                                                           [&](int c, int v) { return master[c == 0 ? red[v] : v]; });
        QCOMPARE(mismatch, QString());

        const Curve identities[4] = {identity, identity, identity, identity};
        const KLCurvesTransformation none(identities);
        QCOMPARE(ToneProbes::FirstMismatch([&](KLRGBA32i& p) { none(p); }, [](int, int v) { return v; }), QString());
    }

    // Stored curves that the spline cannot take: fewer than two points mean
    // the identity; far-out points neither overflow nor leave the byte range.
    void unusableCurves_data()
    {
        QTest::addColumn<Curve>("curve");
        QTest::addColumn<QVector<int>>("expected");
        QVector<int> identity;
        for (int x = 0; x < 256; ++x)
            identity << x;
        QTest::newRow("no points") << Curve() << identity;
        QTest::newRow("one point") << Curve{QPoint(100, 30)} << identity;
        // The midpoint of the two end points is taken without overflow: (0, 0).
        const int most = std::numeric_limits<int>::max();
        const int least = std::numeric_limits<int>::min();
        // Both halves have slope 1, so each entry equals its x.
        QTest::newRow("extreme end points") << Curve{QPoint(least, least), QPoint(most, most)} << identity;
    }
    void unusableCurves()
    {
        QFETCH(Curve, curve);
        QFETCH(QVector<int>, expected);
        QCOMPARE(TableOf(curve), expected);
    }

    void splineOfFewPoints()
    {
        QVector<double> c, q, l;
        KLCurvesTransformation::BuildSplineParts({}, c, q, l);
        QVERIFY(c.isEmpty() && q.isEmpty() && l.isEmpty());
        QCOMPARE(KLCurvesTransformation::SplineValue(7, {}, c, q, l), 0);

        const Curve single = {QPoint(100, 30)};
        // The vectors are reused and must grow from empty to one entry. Evaluated directly, a
        // single point gives its y for both ends of the range, whereas the transformation treats
        // the same curve as the identity.
        KLCurvesTransformation::BuildSplineParts(single, c, q, l);
        QCOMPARE(c, QVector<double>(1, 0.0));
        QCOMPARE(KLCurvesTransformation::SplineValue(0, single, c, q, l), 30);
        QCOMPARE(KLCurvesTransformation::SplineValue(255, single, c, q, l), 30);
    }
};

VARNEX_TEST_MAIN(TestCurves)
#include "tst_curves.moc"
