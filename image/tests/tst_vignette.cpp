/*
 * Checks the vignette filter, which blends a colour into the pixels outside an ellipse that
 * touches the image borders. The per-pixel functors and the two distance functions are tested on
 * their own first. The whole filter then runs through RunVignette, which also records its progress
 * values, and is compared with VignetteReference, a plain loop over a Grid. That reference takes
 * its distances from KLVignetteProcessing::Distance, so it relies on the separate distance tests
 * to vouch for them.
 */
#include "FilterTestSupport.h"
#include "KLFilterProcessingVignette.h"

#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <cmath>

namespace
{
using FilterTest::Grid;
using FilterTest::Image;

// A channel mixed from colour c and pixel p with the pixel's weight k.
int VignetteChannel(int c, int p, double k)
{
    // Adding 0.5 and cutting off rounds to nearest: c = 255, p = 16, k = 0.75 gives 76.25 and so
    // 76. The clamp matters when k exceeds 1: at 1.05, c = 0 and p = 255 would give 268.
    return int(std::clamp(c * (1.0 - k) + p * k + 0.5, 0.0, 255.5));
}

KLRGBA32i VignetteMixed(const KLRGBA32i& color, const KLRGBA32i& pixel, double k)
{
    // Starts from the pixel so that its alpha is kept; the colour's alpha plays no part.
    KLRGBA32i out = pixel;
    out.r = quint8(VignetteChannel(color.r, pixel.r, k));
    out.g = quint8(VignetteChannel(color.g, pixel.g, k));
    out.b = quint8(VignetteChannel(color.b, pixel.b, k));
    return out;
}

// The whole image through the filter, pixel by pixel from the distance.
Grid VignetteReference(const Grid& in, int curve, int amount, int radius, const KLRGBA32i& color)
{
    Grid out = in;
    const double a = in.width * 0.5;
    const double b = in.height * 0.5;
    // The weight falls from 1 at the ellipse to (100 - amount) / 100 at distance radius. Amount 50
    // and radius 10 give a slope of -0.05, so d = 5 has weight 0.75. A negative amount makes the
    // weight grow past 1. radius must not be 0 here.
    const double slope = ((100.0 - amount) / 100.0 - 1.0) / (curve == 0 ? radius : double(radius) * radius);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
        {
            const double d = KLVignetteProcessing::Distance(a, b, x, y);
            if (d > 0.0)
                out.At(x, y) = VignetteMixed(color, in.At(x, y), std::max(0.0, 1.0 + slope * (curve == 0 ? d : d * d)));
        }
    return out;
}

KLVignetteProcessing::VignetteData VignetteData(const Image& source, int curve, int amount, int radius,
                                                const QColor& color)
{
    // The selection fields keep their defaults; throughSelection fills them in afterwards. curve
    // is cast unchecked, so a value outside the known curves can be passed too.
    KLVignetteProcessing::VignetteData data;
    data.source = source;
    data.curve = KLVignetteProcessing::Params::CurveType(curve);
    data.amount = amount;
    data.radius = radius;
    data.color = color;
    return data;
}

struct VignetteRun
{
    Image result;
    int maximum = 0;
    QVector<int> values;
};

VignetteRun RunVignette(const KLVignetteProcessing::VignetteData& data)
{
    QReadWriteLock guard;
    bool cancel = false;
    KLVignetteProcessing processing(guard, cancel);
    VignetteRun run;
    // Connected before run() so that no step is missed. Without a receiver object the lambda is
    // called directly, in the order of the signals.
    QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged,
                     [&run](int value) { run.values.append(value); });
    run.result = processing.run(data);
    run.maximum = processing.GetMaximumRange();
    return run;
}

QVector<int> VignetteSteps(int n)
{
    QVector<int> steps;
    for (int i = 1; i <= n; ++i)
        steps.append(i);
    return steps;
}
} // namespace

class TestVignette : public QObject
{
    Q_OBJECT

private slots:
    void init() { KLTileManager::InitInstance(true); }
    void cleanup() { KLTileManager::ReleaseInstance(); }
    void cleanupTestCase() { KLFileIOManager::Stop(); }
    void functors_data();
    void functors();
    void distanceAlongTheRay_data();
    void distanceAlongTheRay();
    void distanceToNearestPoint_data();
    void distanceToNearestPoint();
    void wholeImage_data();
    void wholeImage();
    void throughSelection();
    void otherCurveUnchanged();
};

void TestVignette::functors_data()
{
    // The image is 300 x 200: centre and semi-axes (150, 100). weight -1: the
    // pixel is not touched.
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<double>("weight");
    QTest::newRow("centre") << 0 << 100 << 10 << QPoint(150, 100) << -1.0;
    QTest::newRow("inside near the edge") << 1 << 100 << 10 << QPoint(290, 110) << -1.0;
    QTest::newRow("on the vertical axis inside") << 0 << 100 << 10 << QPoint(150, 190) << -1.0;
    QTest::newRow("linear 100 at r") << 0 << 100 << 10 << QPoint(310, 100) << 0.0;
    QTest::newRow("linear 100 at 2r") << 0 << 100 << 10 << QPoint(320, 100) << 0.0;
    QTest::newRow("linear 50 at r/2") << 0 << 50 << 10 << QPoint(305, 100) << 0.75;
    QTest::newRow("linear 50 at r") << 0 << 50 << 10 << QPoint(310, 100) << 0.5;
    QTest::newRow("linear 50 at 2r") << 0 << 50 << 10 << QPoint(320, 100) << 0.0;
    QTest::newRow("parabolic 100 at r/2") << 1 << 100 << 10 << QPoint(305, 100) << 0.75;
    QTest::newRow("parabolic 50 at r") << 1 << 50 << 10 << QPoint(310, 100) << 0.5;
    QTest::newRow("vertical axis beyond, d = dy - b") << 0 << 100 << 10 << QPoint(150, 210) << 0.0;
    QTest::newRow("vertical axis, left half") << 0 << 50 << 10 << QPoint(150, -10) << 0.5;
    // A negative amount gives a strength of 105 / 100, so the pixel is pushed away from the colour
    // and its channels have to be clamped.
    QTest::newRow("amount -5 kept in range") << 0 << -5 << 10 << QPoint(310, 100) << 1.05;
    QTest::newRow("radius 0 counts as 1") << 0 << 100 << 0 << QPoint(301, 100) << 0.0;
    // At distance 1 a radius of 1 gives 1 - 0.5 = 0.5. Squaring the -5 unchanged would give 1 -
    // 0.5 / 25 = 0.98.
    QTest::newRow("radius -5 counts as 1") << 1 << 50 << -5 << QPoint(301, 100) << 0.5;
}

void TestVignette::functors()
{
    QFETCH(int, curve);
    QFETCH(int, amount);
    QFETCH(int, radius);
    QFETCH(QPoint, position);
    QFETCH(double, weight);
    const KLRGBA32i color(0xFFFF00FFu);
    const double strength = (100.0 - amount) / 100.0;
    for (const quint32 value : {0x80000000u, 0x40FFFFFAu, 0xFF10E020u})
    {
        KLRGBA32i pixel(value);
        if (curve == 0)
            KLVignetteProcessing::Linear(150.0, 100.0, strength, radius, color)(position.x(), position.y(), pixel);
        else
            KLVignetteProcessing::Parabolic(150.0, 100.0, strength, radius, color)(position.x(), position.y(), pixel);
        const KLRGBA32i expected = weight < 0.0 ? KLRGBA32i(value) : VignetteMixed(color, KLRGBA32i(value), weight);
        QCOMPARE(pixel.argb, expected.argb);
    }
}

void TestVignette::distanceAlongTheRay_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::newRow("wide") << 150.0 << 100.0;
    QTest::newRow("tall") << 20.0 << 90.5;
    QTest::newRow("circle") << 64.0 << 64.0;
}

void TestVignette::distanceAlongTheRay()
{
    QFETCH(double, a);
    QFETCH(double, b);
    for (int i = 0; i < 48; ++i)
    {
        // 48 steps of pi / 24 make a full turn, and the offset of 0.25 keeps the rays off the
        // axes, which functors covers.
        const double angle = (i + 0.25) * M_PI / 24.0;
        const double ex = a * std::cos(angle);
        const double ey = b * std::sin(angle);
        QVERIFY(std::abs(KLVignetteProcessing::Distance(a, b, a + ex, b + ey)) < 1e-9 * (a + b));
        // At twice the ellipse point the distance equals the length from the centre to that point.
        // It is measured along the ray, not to the nearest point of the ellipse.
        const double beyond = KLVignetteProcessing::Distance(a, b, a + 2.0 * ex, b + 2.0 * ey);
        QVERIFY(std::abs(beyond - std::hypot(ex, ey)) < 1e-9 * (a + b));
    }
}

void TestVignette::distanceToNearestPoint_data()
{
    QTest::addColumn<double>("e0");
    QTest::addColumn<double>("e1");
    QTest::addColumn<QPointF>("point");
    QTest::newRow("outside, first quadrant") << 5.0 << 3.0 << QPointF(6.0, 4.0);
    QTest::newRow("inside") << 5.0 << 3.0 << QPointF(1.0, 0.5);
    QTest::newRow("third quadrant") << 5.0 << 3.0 << QPointF(-7.0, -1.0);
    QTest::newRow("tall ellipse") << 2.0 << 6.0 << QPointF(3.0, -5.0);
    QTest::newRow("on the major axis, outside") << 5.0 << 3.0 << QPointF(8.0, 0.0);
    // The end of the axis, 4 away, is not the nearest point here. Two mirrored points off the axis
    // are, at about 2.9, so the test checks the distance and not a fixed pair of coordinates.
    QTest::newRow("on the major axis, inside") << 5.0 << 3.0 << QPointF(1.0, 0.0);
    QTest::newRow("on the minor axis") << 5.0 << 3.0 << QPointF(0.0, 7.0);
    QTest::newRow("centre") << 5.0 << 3.0 << QPointF(0.0, 0.0);
}

void TestVignette::distanceToNearestPoint()
{
    QFETCH(double, e0);
    QFETCH(double, e1);
    QFETCH(QPointF, point);
    const std::vector<double> result = KLVignetteProcessing::DistancePointEllipse(e0, e1, point.x(), point.y());
    QCOMPARE(result.size(), size_t(3));
    double nearest = 1e300;
    for (int i = 0; i < 200000; ++i)
    {
        // Brute force over points at most about 0.0002 apart. Near the minimum the distance
        // changes only with the square of the offset, so the error stays well below the 1e-6
        // allowed.
        const double angle = 2.0 * M_PI * i / 200000.0;
        nearest = std::min(nearest, std::hypot(e0 * std::cos(angle) - point.x(), e1 * std::sin(angle) - point.y()));
    }
    QVERIFY2(std::abs(result[0] - nearest) < 1e-6, qPrintable(QString("%1 against %2").arg(result[0]).arg(nearest)));
    // The nearest point lies on the ellipse and is as far as the distance.
    const double onEllipse = result[1] * result[1] / (e0 * e0) + result[2] * result[2] / (e1 * e1);
    QVERIFY(std::abs(onEllipse - 1.0) < 1e-9);
    QVERIFY(std::abs(std::hypot(result[1] - point.x(), result[2] - point.y()) - result[0]) < 1e-9);
}

void TestVignette::wholeImage_data()
{
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("radius");
    QTest::newRow("linear 100, r 20") << 0 << 100 << 20;
    QTest::newRow("parabolic 60, r 35") << 1 << 60 << 35;
    QTest::newRow("linear -40, r 10") << 0 << -40 << 10;
}

void TestVignette::wholeImage()
{
    QFETCH(int, curve);
    QFETCH(int, amount);
    QFETCH(int, radius);
    const Grid grid = FilterTest::MakeGrid(300, 200, 61);
    const Image source = FilterTest::ToImage(grid);
    const QColor color(30, 200, 90);
    const Grid expected = VignetteReference(grid, curve, amount, radius, KLRGBA32i(color.rgba()));
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    for (int count : {1, 8})
    {
        QThreadPool::globalInstance()->setMaxThreadCount(count);
        const VignetteRun run = RunVignette(VignetteData(source, curve, amount, radius, color));
        // Restored before the checks, because a failing QVERIFY leaves the function at once and
        // would keep the changed count for later tests.
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        QVERIFY(FilterTest::FromImage(run.result) == expected);
        // 300 x 200 pixels take 3 x 2 tiles of 128 x 128. The steps must arrive as 1 to 6 in
        // order, with eight threads as well.
        QCOMPARE(run.maximum, 6);
        QCOMPARE(run.values, VignetteSteps(6));
    }
    QVERIFY(FilterTest::FromImage(source) == grid);
}

void TestVignette::throughSelection()
{
    const Grid grid = FilterTest::MakeGrid(300, 200, 62);
    const KLRGBA32i black(0xFF000000u);
    const Grid whole = VignetteReference(grid, 0, 100, 15, black);
    // Selection of 120 x 90 at (200, 120) of the source: alpha 255 on its
    // left half, 128 on its right half.
    Grid selection = FilterTest::Uniform(140, 100, 0x00FFFFFFu);
    for (int y = 0; y < 90; ++y)
        for (int x = 10; x < 130; ++x)
            selection.At(x, y).a = x < 70 ? 255 : 128;
    KLVignetteProcessing::VignetteData data = VignetteData(FilterTest::ToImage(grid), 0, 100, 15, Qt::black);
    data.selection = FilterTest::ToImage(selection);
    data.selectionRect = QRect(10, 0, 120, 90);
    // Source position = selection position + offset, so the rect's corner (10, 0) lands on (200,
    // 120). Of its 120 x 90 pixels, 100 x 80 lie on the image. Selection column 70, where alpha
    // drops to 128, is source column 260.
    data.selectionOffset = QPoint(190, 120);
    const VignetteRun run = RunVignette(data);

    Grid expected = grid;
    const QRect area = data.selectionRect.translated(data.selectionOffset) & QRect(0, 0, 300, 200);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            expected.At(x, y) = FilterTest::SelectionMix(whole.At(x, y), grid.At(x, y),
                                                         selection.At(x - 190, y - 120).a);
    QVERIFY(FilterTest::FromImage(run.result) == expected);
    // Tiles (1..2) x (0..1) of the placed area, then its 80 rows on the image.
    QCOMPARE(run.maximum, 4 + 80);
    QCOMPARE(run.values, VignetteSteps(84));
}

void TestVignette::otherCurveUnchanged()
{
    const Grid grid = FilterTest::MakeGrid(300, 200, 63);
    // Curve 2 is neither linear (0) nor parabolic (1): the image comes back as it was and no
    // progress is reported.
    const VignetteRun run = RunVignette(VignetteData(FilterTest::ToImage(grid), 2, 100, 5, Qt::black));
    QVERIFY(FilterTest::FromImage(run.result) == grid);
    QVERIFY(run.values.isEmpty());
}

VARNEX_TEST_MAIN(TestVignette)
#include "tst_vignette.moc"
