/*
 * Checks the dodge and burn tone curves by running correction objects over pixels and comparing
 * the results with formulas written out here. Op wraps a correction as a PixelOperation, and the
 * ToneProbes functions set it against an expected channel map or against a second operation. Most
 * of the work is in the data functions, which build the corrections; the test bodies only fetch a
 * row and compare. The tests share no state.
 */
#include "VNDodgeBurnCorrection.h"
#include "ToneProbes.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using ToneProbes::ChannelMap;
using ToneProbes::PixelOperation;

namespace
{
const double Pi = 3.141592653589793;

// Rounds a value within 0..1 to a table entry: 0.25 * 255 + 0.5 = 64.25 gives 64. The conversion
// cuts toward zero, so a clearly negative value stays negative and the caller has to limit it.
int Entry(double value)
{
    return int(value * 255 + 0.5);
}

template <class T>
PixelOperation Op(const T& correction)
{
    // The lambda keeps its own copy of the correction, because the data rows pass temporaries that
    // are gone before the test body runs.
    return [correction](KLRGBA32i& pixel) { correction(pixel); };
}
} // namespace

class TestDodgeBurn : public QObject
{
    Q_OBJECT
private slots:
    // Gives each exposure six rows, one for every pair of tool and range. At exposure 0 all six
    // formulas reduce to x, so those rows expect unchanged values.
    void curves_data()
    {
        QTest::addColumn<PixelOperation>("operation");
        QTest::addColumn<ChannelMap>("expected");
        const double exposures[] = {0.0, 0.3, 0.7, 1.0};
        for (double e : exposures)
        {
            const QString at = QStringLiteral(" exposure %1").arg(e);
            QTest::newRow(qPrintable("burn shadows" + at)) << Op(VNBurnCorrection(e, VNBurnCorrection::Shadows))
                                                          << ChannelMap([e](int, int v) {
                                                                 const double x = v / 255.0;
                                                                 // The added term is 0 or less, so only the lower end
                                                                 // needs a limit. At e = 1, black gives 1 - exp(1) =
                                                                 // -1.718, which is held at 0, while white gives 1 -
                                                                 // exp(0) = 0 and stays 255.
                                                                 const int entry = Entry((1 - std::exp(1 - x)) * e + x);
                                                                 return entry < 1 ? 0 : entry;
                                                             });
            QTest::newRow(qPrintable("burn midtones" + at)) << Op(VNBurnCorrection(e, VNBurnCorrection::Midtones))
                                                           << ChannelMap([e](int, int v) {
                                                                  const double x = v / 255.0;
                                                                  // The sine is 0 at both ends, so black and white
                                                                  // hold still and the middle moves most. At e = 1,
                                                                  // 128 loses about 63.75 and becomes 64.
                                                                  return qMin(255, Entry(x - std::sin(Pi * x) * e * 0.25));
                                                              });
            QTest::newRow(qPrintable("burn highlights" + at)) << Op(VNBurnCorrection(e, VNBurnCorrection::Highlights))
                                                             << ChannelMap([e](int, int v) {
                                                                    return qMin(255, Entry(v / 255.0 * (1 - 0.75 * e)));
                                                                });
            QTest::newRow(qPrintable("dodge shadows" + at)) << Op(VNDodgeCorrection(e, VNDodgeCorrection::Shadows))
                                                           << ChannelMap([e](int, int v) {
                                                                  // Squeezes the values into the upper part of the
                                                                  // scale: at e = 1, k is 0.5, so black rises to
                                                                  // 127.5, rounded to 128, and white stays 255.
                                                                  const double k = 1 - 0.5 * e;
                                                                  return qMin(255, Entry(v / 255.0 * k + (1 - k)));
                                                              });
            QTest::newRow(qPrintable("dodge midtones" + at)) << Op(VNDodgeCorrection(e, VNDodgeCorrection::Midtones))
                                                            << ChannelMap([e](int, int v) {
                                                                   const double x = v / 255.0;
                                                                   return qMin(255, Entry(std::sin(Pi * x) * e * 0.25 + x));
                                                               });
            QTest::newRow(qPrintable("dodge highlights" + at)) << Op(VNDodgeCorrection(e, VNDodgeCorrection::Highlights))
                                                              << ChannelMap([e](int, int v) {
                                                                     const double x = v / 255.0;
                                                                     // Here the upper limit matters: at e = 1, white
                                                                     // gives 1.718 + 1 = 2.718, entry 693, which is cut
                                                                     // to 255. Black stays 0.
                                                                     return qMin(255, Entry((std::exp(x) - 1) * e + x));
                                                                 });
        }
        QTest::newRow("burn default") << Op(VNBurnCorrection()) << ChannelMap([](int, int v) { return v; });
        QTest::newRow("dodge default") << Op(VNDodgeCorrection()) << ChannelMap([](int, int v) { return v; });
    }
    void curves()
    {
        QFETCH(PixelOperation, operation);
        QFETCH(ChannelMap, expected);
        // On a mismatch QCOMPARE prints the text that FirstMismatch returned, along with the name
        // of the row.
        QCOMPARE(ToneProbes::FirstMismatch(operation, expected), QString());
    }

    void namedEntries()
    {
        // Sends one grey value through a correction and reads red back. The product puts v into
        // all three colour bytes, so 64 becomes 0xFF404040; v must lie within 0..255 or it would
        // spill into the alpha byte.
        auto map = [](const auto& correction, int v) {
            KLRGBA32i pixel(0xFF000000u | (unsigned(v) * 0x010101u));
            correction(pixel);
            return int(pixel.r);
        };
        const VNBurnCorrection burnShadows(1.0, VNBurnCorrection::Shadows);
        QCOMPARE(map(burnShadows, 0), 0);
        QCOMPARE(map(burnShadows, 255), 255);
        // Worked by hand, so that a mistake copied into both the formulas above and the
        // corrections would still show: 255 * 0.25 = 63.75, rounded to 64.
        QCOMPARE(map(VNBurnCorrection(1.0, VNBurnCorrection::Highlights), 255), 64);
        QCOMPARE(map(VNDodgeCorrection(1.0, VNDodgeCorrection::Shadows), 0), 128);
        QCOMPARE(map(VNDodgeCorrection(1.0, VNDodgeCorrection::Highlights), 255), 255);
    }

    // A range other than the three leaves the table as it was: all zeros in a
    // new object, the previous curve otherwise.
    void unknownRangeKeepsTable()
    {
        const VNBurnCorrection fresh(0.5, VNBurnCorrection::RangeType(3));
        QCOMPARE(ToneProbes::FirstMismatch(Op(fresh), [](int, int) { return 0; }), QString());

        VNDodgeCorrection dodge(0.5, VNDodgeCorrection::Midtones);
        const VNDodgeCorrection before = dodge;
        // The strength changes along with the range, so a midtone table rebuilt for 1.0 would
        // differ from the copy made at 0.5.
        dodge.SetData(1.0, VNDodgeCorrection::RangeType(-1));
        QCOMPARE(ToneProbes::FirstDifference(Op(dodge), Op(before)), QString());
    }

    // Strengths from preset files are taken within 0..1.
    void strengthTakenWithinRange_data()
    {
        QTest::addColumn<PixelOperation>("given");
        QTest::addColumn<PixelOperation>("behavesAs");
        // NaN compares false with every number, so a pair of less-than and greater-than checks
        // lets it through. The row expects it to act like a default correction.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("burn NaN") << Op(VNBurnCorrection(nan, VNBurnCorrection::Shadows)) << Op(VNBurnCorrection());
        QTest::newRow("burn 5") << Op(VNBurnCorrection(5, VNBurnCorrection::Highlights))
                                << Op(VNBurnCorrection(1, VNBurnCorrection::Highlights));
        // Without a limit the curve term would be far outside the range of int, and converting it
        // is undefined in C++. The strength has to be limited before the table is computed.
        QTest::newRow("burn huge") << Op(VNBurnCorrection(1e300, VNBurnCorrection::Shadows))
                                   << Op(VNBurnCorrection(1, VNBurnCorrection::Shadows));
        QTest::newRow("dodge -2") << Op(VNDodgeCorrection(-2, VNDodgeCorrection::Midtones)) << Op(VNDodgeCorrection());
        QTest::newRow("dodge infinite") << Op(VNDodgeCorrection(std::numeric_limits<double>::infinity(), VNDodgeCorrection::Highlights))
                                        << Op(VNDodgeCorrection(1, VNDodgeCorrection::Highlights));
    }
    void strengthTakenWithinRange()
    {
        QFETCH(PixelOperation, given);
        QFETCH(PixelOperation, behavesAs);
        QCOMPARE(ToneProbes::FirstDifference(given, behavesAs), QString());
    }
};

VARNEX_TEST_MAIN(TestDodgeBurn)
#include "tst_dodgeburn.moc"
