/*
 * Checks a functor that counts pixel values into four arrays of 256 bins, and the function that
 * derives a low and a high limit from such an array. The caller owns the arrays and hands them
 * over with SetOutput before the first pixel, so that copies of the functor and calls from several
 * threads add to the same bins. The limit tests are a table of histograms with the expected pair.
 */
#include "KLHistogrammCalculator.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QtTest>

#include <array>
#include <climits>

using Histogram = std::array<int, 256>;
// The alias is needed here: the comma in std::array<int, 256> would split the macro's argument.
Q_DECLARE_METATYPE(Histogram)

class TestHistogram : public QObject
{
    Q_OBJECT
private slots:
    // A known image counted on the pool through one shared calculator.
    void countsKnownImage()
    {
        QVector<KLRGBA32i> image;
        Histogram red{}, green{}, blue{}, combined{};
        for (int y = 0; y < 97; ++y)
        {
            for (int x = 0; x < 113; ++x)
            {
                KLRGBA32i pixel;
                pixel.r = quint8(x * 2);
                pixel.g = quint8(y + x);
                pixel.b = quint8((x * y) & 255);
                pixel.a = quint8(y);
                image << pixel;
                ++red[pixel.r];
                ++green[pixel.g];
                ++blue[pixel.b];
                ++combined[pixel.r];
                ++combined[pixel.g];
                ++combined[pixel.b];
            }
        }
        Histogram r{}, g{}, b{}, all{};
        KLHistogrammCalculator calculator;
        calculator.SetOutput(r.data(), g.data(), b.data(), all.data());
        // The pool threads share one calculator and its arrays, so the counts only match if no
        // increment is lost when two threads hit the same bin.
        QtConcurrent::blockingMap(image, [&calculator](KLRGBA32i& pixel) { calculator(pixel); });
        QCOMPARE(r, red);
        QCOMPARE(g, green);
        QCOMPARE(b, blue);
        QCOMPARE(all, combined);
    }

    void copyCountsIntoSameArrays()
    {
        Histogram r{}, g{}, b{}, all{};
        KLHistogrammCalculator calculator;
        calculator.SetOutput(r.data(), g.data(), b.data(), all.data());
        const KLHistogrammCalculator copy(calculator);
        calculator(KLRGBA32i(0xFF0A141Eu));
        copy(KLRGBA32i(0xFF0A0A0Au));
        QCOMPARE(r[10], 2);
        QCOMPARE(g[20], 1);
        QCOMPARE(g[10], 1);
        QCOMPARE(b[30], 1);
        // One from the red of the first pixel and three from the second.
        QCOMPARE(all[10], 4);
    }

    void threshold_data()
    {
        QTest::addColumn<Histogram>("histogram");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");

        for (int bin : {0, 5, 100, 250, 255})
        {
            Histogram h{};
            h[size_t(bin)] = 42;
            // The expected range is 16 wide and is moved inwards at the ends: bin 0 gives 0 to 16,
            // bin 100 gives 92 to 108, bin 255 gives 239 to 255.
            const int middle = qBound(8, bin, 247);
            QTest::newRow(qPrintable(QStringLiteral("all in bin %1").arg(bin))) << h << middle - 8 << middle + 8;
        }
        // With no counts the limits come out crossed, low above high.
        QTest::newRow("empty") << Histogram{} << 255 << 0;
        {
            Histogram h{};
            for (int i = 10; i < 20; ++i)
                h[size_t(i)] = 100;
            // Ten occupied bins are fewer than 16, so the limits again lie 16 apart, here around
            // 14.
            QTest::newRow("even over 10..19") << h << 6 << 22;
        }
        {
            Histogram h{};
            h.fill(1000);
            QTest::newRow("flat") << h << 0 << 255;
        }
        {
            // One count at each end is clipped (c = 1.002); the walk then runs
            // through the empty bins up to the occupied ones.
            Histogram h{};
            h[0] = 1;
            h[255] = 1;
            for (int i = 50; i < 60; ++i)
                h[size_t(i)] = 50;
            for (int i = 200; i < 210; ++i)
                h[size_t(i)] = 50;
            QTest::newRow("clipped ends") << h << 49 << 210;
        }
        {
            // The sums exceed the int range: a combined histogram of a very large
            // layer.
            Histogram h{};
            h.fill(INT_MAX);
            QTest::newRow("counts beyond int range") << h << 0 << 255;
        }
    }
    void threshold()
    {
        QFETCH(Histogram, histogram);
        QFETCH(int, low);
        QFETCH(int, high);
        QCOMPARE(KLHistogrammCalculator::Threshold(histogram.data()), (std::vector<int>{low, high}));
    }
};

VARNEX_TEST_MAIN(TestHistogram)
#include "tst_histogram.moc"
