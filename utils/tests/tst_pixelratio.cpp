/*
 * Checks how VNPixelRatioRound scales and rounds numbers, points and rectangles for a device pixel
 * ratio. Multiplying by the ratio gives device pixels, dividing goes the other way, and rounding
 * drops the fraction of the device pixel value before dividing back. The ratio is static state
 * shared by the tests, so a test function sets it from its data row before comparing anything, and
 * the cleanup puts 1.0 back. Expected values are mostly written as plain fractions, which works
 * because QCOMPARE compares doubles with a tolerance.
 */
#include "VNPixelRatioRound.h"

#include <QtTest/QtTest>

class TestPixelRatio : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Qt Test runs this ahead of the test functions, so it sees the starting ratio before a
        // row has set one.
        QCOMPARE(VNPixelRatioRound::GetPixelRatio(), 1.0);
    }
    void cleanup()
    {
        // Runs after a failed row too, so a ratio of 1.5 or 2.0 cannot leak into the next one.
        VNPixelRatioRound::SetPixelRatio(1.0);
    }

    void scalars_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("fromCanvas");
        QTest::addColumn<double>("toCanvas");
        QTest::addColumn<double>("rounded");
        QTest::newRow("1.0 positive") << 1.0 << 3.9 << 3.9 << 3.9 << 3.0;
        // Rounding goes towards zero: -0.7 becomes 0, where rounding down would give -1.
        QTest::newRow("1.0 negative") << 1.0 << -0.7 << -0.7 << -0.7 << 0.0;
        QTest::newRow("1.0 negative whole") << 1.0 << -3.9 << -3.9 << -3.9 << -3.0;
        QTest::newRow("1.5 positive") << 1.5 << 2.5 << 3.75 << 2.5 / 1.5 << 2.0;
        // 0.7 * 1.5 = 1.05 device pixels, cut to 1, and 1 / 1.5 is the result.
        QTest::newRow("1.5 one device pixel") << 1.5 << 0.7 << 1.05 << 0.7 / 1.5 << 1.0 / 1.5;
        QTest::newRow("1.5 negative") << 1.5 << -2.5 << -3.75 << -2.5 / 1.5 << -2.0;
        QTest::newRow("1.5 below one device pixel") << 1.5 << 0.6 << 0.9 << 0.4 << 0.0;
        // 2.75 * 2 = 5.5, cut to 5, and 5 / 2 = 2.5, so half units survive at this ratio.
        QTest::newRow("2.0 half pixel") << 2.0 << 2.75 << 5.5 << 1.375 << 2.5;
        QTest::newRow("2.0 whole") << 2.0 << 2.3 << 4.6 << 1.15 << 2.0;
        QTest::newRow("2.0 negative") << 2.0 << -0.3 << -0.6 << -0.15 << 0.0;
    }
    void scalars()
    {
        QFETCH(double, ratio);
        QFETCH(double, x);
        QFETCH(double, fromCanvas);
        QFETCH(double, toCanvas);
        QFETCH(double, rounded);
        VNPixelRatioRound::SetPixelRatio(ratio);
        QCOMPARE(VNPixelRatioRound::GetPixelRatio(), ratio);
        QCOMPARE(VNPixelRatioRound::MapFromCanvas(x), fromCanvas);
        QCOMPARE(VNPixelRatioRound::MapToCanvas(x), toCanvas);
        QCOMPARE(VNPixelRatioRound::RatioRound(x), rounded);
        // The mirrored y shows that both coordinates are rounded on their own and symmetrically
        // about zero.
        QCOMPARE(VNPixelRatioRound::RatioRound(QPointF(x, -x)), QPointF(rounded, -rounded));
    }

    void pointsAndRects_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("fromCanvas");
        QTest::addColumn<QRectF>("toCanvas");
        QTest::addColumn<QRectF>("rounded");
        // The last two arguments are width and height, so the corners are (1.9, 2.5) and (3.8,
        // 3.5).
        const QRectF rect(1.9, 2.5, 1.9, 1.0);
        QTest::newRow("1.0") << 1.0 << rect << rect << rect << QRectF(QPointF(1, 2), QPointF(3, 3));
        // Rounding goes by the corners: the width of 1.9 becomes 2 here, not 4/3
        // as rounding the width by itself would give.
        QTest::newRow("1.5") << 1.5 << rect << QRectF(QPointF(2.85, 3.75), QPointF(5.7, 5.25))
                             << QRectF(QPointF(1.9 / 1.5, 2.5 / 1.5), QPointF(3.8 / 1.5, 3.5 / 1.5))
                             << QRectF(QPointF(2 / 1.5, 2.0), QPointF(5 / 1.5, 5 / 1.5));
        // The scaled corners (3.8, 5) and (7.6, 7) are cut to (3, 5) and (7, 7), then halved.
        QTest::newRow("2.0") << 2.0 << rect << QRectF(QPointF(3.8, 5.0), QPointF(7.6, 7.0))
                             << QRectF(QPointF(0.95, 1.25), QPointF(1.9, 1.75))
                             << QRectF(QPointF(1.5, 2.5), QPointF(3.5, 3.5));
    }
    void pointsAndRects()
    {
        QFETCH(double, ratio);
        QFETCH(QRectF, rect);
        QFETCH(QRectF, fromCanvas);
        QFETCH(QRectF, toCanvas);
        QFETCH(QRectF, rounded);
        VNPixelRatioRound::SetPixelRatio(ratio);
        QCOMPARE(VNPixelRatioRound::MapFromCanvas(rect), fromCanvas);
        QCOMPARE(VNPixelRatioRound::MapToCanvas(rect), toCanvas);
        QCOMPARE(VNPixelRatioRound::RatioRound(rect), rounded);
        // The point overloads must agree with the corners of the mapped rectangle.
        QCOMPARE(VNPixelRatioRound::MapFromCanvas(rect.topLeft()), fromCanvas.topLeft());
        QCOMPARE(VNPixelRatioRound::MapToCanvas(rect.bottomRight()), toCanvas.bottomRight());
        QCOMPARE(VNPixelRatioRound::RatioRound(rect.bottomRight()), rounded.bottomRight());
    }
};

VARNEX_TEST_MAIN(TestPixelRatio)
#include "tst_pixelratio.moc"
