// Where the sign and the watermark land: the worked examples of aligning an
// image inside margins and cells, cutting it where it does not fit and to the
// requested rectangle, the drawn part of a scaled image against scaling it
// whole, and margins and counts at the int limits.
#include "KLCompositing.h"
#include "KLTransformImage.h"
#include "StampTestSupport.h"
#include "private/KLStampPlacement.h"

#include <QtGui/QTransform>
#include <QtTest/QtTest>

using namespace StampTest;

namespace
{
using KLStampPlacement::Margins;

Margins PlacementMargins(int m)
{
    return Margins{m, m, m, m};
}

// Every drawn pixel must be the marker pixel of its place, shifted by the
// same amount in one cell.
void PlacementCheckSource(const Image& target, const QRect& box, const QPoint& sourceTopLeft)
{
    // The distance from a place in the picture to its source pixel is constant within one cell.
    // For the 1200 wide centred sign it is (105, 0) - (5, 350) = (100, -350).
    const QPoint shift = sourceTopLeft - box.topLeft();
    for (int y = box.top(); y <= box.bottom(); ++y)
    {
        for (int x = box.left(); x <= box.right(); ++x)
        {
            const quint32 word = AdjustmentsTest::PixelAt(target, x, y);
            // On a mismatch QCOMPARE leaves this helper but not the test that called it, so a
            // caller goes on after a failure. The calls are therefore the last step of their
            // tests.
            QCOMPARE(MarkerPoint(word), QPoint(x, y) + shift);
        }
    }
}
} // namespace

// Calls the placement functions directly, without files or sessions. Marker images serve as signs,
// so the tests can check both where pixels land and which part of the sign they came from.
class TestStampPlacement : public QObject
{
    Q_OBJECT
private slots:
    // One fixture serves the whole run, since each test draws into images of its own.
    void initTestCase() { m_fixture.reset(new AdjustmentsTest::Fixture); }
    void cleanupTestCase() { m_fixture.reset(); }

    void aligned_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("sign");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("alignment");
        // rect is the part of the picture that may be drawn, drawn the expected pixels, and
        // sourceTopLeft the sign's pixel expected at the top left of drawn; it is not 0, 0 when
        // the sign is cut on the left or top.
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("drawn");
        QTest::addColumn<QPoint>("sourceTopLeft");
        const QSize picture(1000, 800);
        const QRect whole(0, 0, 1000, 800);
        // The edges are inclusive: margins of 5 leave columns 5 to 994 and rows 5 to 794. The sign
        // ends on the last of them, so it starts at 994 - 199 = 795 and 794 - 99 = 695.
        QTest::newRow("right and bottom") << picture << QSize(200, 100) << 5 << 0x42 << whole
                                          << QRect(QPoint(795, 695), QPoint(994, 794)) << QPoint(0, 0);
        // The area is 990 by 790, so 790 columns and 690 rows are free; half of each plus the
        // margin gives 400 and 350.
        QTest::newRow("centre") << picture << QSize(200, 100) << 5 << 0x84 << whole
                                << QRect(QPoint(400, 350), QPoint(599, 449)) << QPoint(0, 0);
        QTest::newRow("left and top") << picture << QSize(200, 100) << 5 << 0x21 << whole
                                      << QRect(QPoint(5, 5), QPoint(204, 104)) << QPoint(0, 0);
        // The sign is 1200 - 990 = 210 columns too wide. Centring cuts 105 from each side, left
        // alignment all 210 from the right, right alignment all 210 from the left.
        QTest::newRow("1200 wide, centred, cut to 105..1094")
            << picture << QSize(1200, 100) << 5 << 0x84 << whole << QRect(QPoint(5, 350), QPoint(994, 449))
            << QPoint(105, 0);
        QTest::newRow("1200 wide, left keeps the left part")
            << picture << QSize(1200, 100) << 5 << 0x21 << whole << QRect(QPoint(5, 5), QPoint(994, 104))
            << QPoint(0, 0);
        QTest::newRow("1200 wide, right keeps the right part")
            << picture << QSize(1200, 100) << 5 << 0x22 << whole << QRect(QPoint(5, 5), QPoint(994, 104))
            << QPoint(210, 0);
        QTest::newRow("900 high, bottom keeps the lower part")
            << picture << QSize(100, 900) << 5 << 0x41 << whole << QRect(QPoint(5, 5), QPoint(104, 794))
            << QPoint(0, 110);
        // The area is 201 wide for a sign of 200. Half of the one free column is rounded down to
        // 0, so the sign starts at 5; rounding up would move it to 6.
        QTest::newRow("slack 1 starts at the area's left")
            << QSize(211, 50) << QSize(200, 10) << 5 << 0x84 << QRect(0, 0, 211, 50)
            << QRect(QPoint(5, 20), QPoint(204, 29)) << QPoint(0, 0);
        QTest::newRow("no bits places left and top")
            << picture << QSize(200, 100) << 5 << 0 << whole << QRect(QPoint(5, 5), QPoint(204, 104)) << QPoint(0, 0);
        QTest::newRow("left and right bits place left")
            << picture << QSize(200, 100) << 5 << 0x23 << whole << QRect(QPoint(5, 5), QPoint(204, 104))
            << QPoint(0, 0);
        // The sign is placed in the whole picture first, at 400, 350, and cut to the rectangle
        // afterwards. The rectangle therefore hides 100 columns and 50 rows but does not move the
        // sign, and it may reach beyond the picture.
        QTest::newRow("cut to the rectangle") << picture << QSize(200, 100) << 5 << 0x84
                                              << QRect(QPoint(500, 400), QPoint(2000, 2000))
                                              << QRect(QPoint(500, 400), QPoint(599, 449)) << QPoint(100, 50);
    }
    void aligned()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, sign);
        QFETCH(int, margin);
        QFETCH(int, alignment);
        QFETCH(QRect, rect);
        QFETCH(QRect, drawn);
        QFETCH(QPoint, sourceTopLeft);
        Image target{unsigned(picture.width()), unsigned(picture.height())};
        KLStampPlacement::DrawAligned(target, Marker(sign.width(), sign.height()), 1.0, rect, alignment,
                                      PlacementMargins(margin), 3, 100);
        int count = 0;
        QCOMPARE(DrawnBounds(target, &count), drawn);
        // The bounds alone would not notice gaps inside the sign, so the number of drawn pixels
        // must fill them.
        QCOMPARE(count, drawn.width() * drawn.height());
        PlacementCheckSource(target, drawn, sourceTopLeft);
    }

    void nothingDrawn_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("margin");
        QTest::newRow("rectangle missing the sign") << QRect(0, 0, 300, 300) << 5;
        QTest::newRow("null rectangle") << QRect() << 5;
        // The left edge would be 500 and the right 999 - 500 = 499, so the area is empty. With
        // INT_MAX the edges cross by billions, which must not wrap round into a valid area.
        QTest::newRow("margins leave no area") << QRect(0, 0, 1000, 800) << 500;
        QTest::newRow("margins INT_MAX") << QRect(0, 0, 1000, 800) << INT_MAX;
    }
    void nothingDrawn()
    {
        QFETCH(QRect, rect);
        QFETCH(int, margin);
        Image target{1000u, 800u};
        KLStampPlacement::DrawAligned(target, Marker(200, 100), 1.0, rect, 0x42,
                                      KLStampPlacement::ScaleMargins(QRect(QPoint(margin, margin), QPoint(margin, margin)), 1.0),
                                      3, 100);
        QVERIFY(DrawnBounds(target).isNull());
    }

    void marginsAtTheIntLimits()
    {
        // Margins of INT_MIN put the area far outside the picture: the sign
        // is placed there and nothing of it is inside, at any scale.
        for (double s : {1.0, 6000.0, 0.001})
        {
            // Negative margins push the edges outwards. Bottom right alignment sends the sign far
            // beyond the lower right corner and top left alignment far beyond the upper left, so
            // both directions are tried.
            Image target{300u, 200u};
            const QRect margins(QPoint(INT_MIN, INT_MIN), QPoint(INT_MIN, INT_MIN));
            KLStampPlacement::DrawAligned(target, Marker(20, 10), s, target.GetRect(), 0x42,
                                          KLStampPlacement::ScaleMargins(margins, s), 3, 100);
            QVERIFY(DrawnBounds(target).isNull());
            KLStampPlacement::DrawAligned(target, Marker(20, 10), s, target.GetRect(), 0x21,
                                          KLStampPlacement::ScaleMargins(margins, s), 3, 100);
            QVERIFY(DrawnBounds(target).isNull());
        }
        const Margins huge = KLStampPlacement::ScaleMargins(QRect(QPoint(INT_MAX, INT_MIN), QPoint(0, 0)), 6000.0);
        // The product is about 1.3e13, far beyond an int, which is why scaled margins are kept in
        // 64 bits.
        QCOMPARE(huge.left, qint64(INT_MAX) * 6000 + 0);
        QCOMPARE(huge.top, qint64(INT_MIN) * 6000 + 1);
        // Scaled margins are rounded to the nearest whole pixel: 5 * 0.25 = 1.25 gives 1, and 6 *
        // 0.25 = 1.5 gives 2.
        QCOMPARE(KLStampPlacement::ScaleMargins(QRect(QPoint(5, 5), QPoint(5, 6)), 0.25).left, qint64(1));
        QCOMPARE(KLStampPlacement::ScaleMargins(QRect(QPoint(5, 5), QPoint(5, 6)), 0.25).bottom, qint64(2));
    }

    void tiles_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("text");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("down");
        QTest::addColumn<QRect>("firstCell");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<int>("count");
        QTest::newRow("one cell, no margins") << QSize(400, 300) << QSize(101, 21) << 0 << 1 << 1
                                              << QRect(QPoint(149, 139), QPoint(249, 159))
                                              << QRect(QPoint(149, 139), QPoint(249, 159)) << 101 * 21;
        // Each cell is 500 by 400 and has the margins inside it, leaving 490 by 390. The text
        // starts at 5 + 290 / 2 = 150 and 5 + 340 / 2 = 175; the last cell adds 500 and 400, so it
        // ends at 849 and 624.
        QTest::newRow("two by two") << QSize(1000, 800) << QSize(200, 50) << 5 << 2 << 2
                                    << QRect(QPoint(150, 175), QPoint(349, 224))
                                    << QRect(QPoint(150, 175), QPoint(849, 624)) << 4 * 200 * 50;
        // A cell is 100 / 9 = 11 pixels wide, and margins of 5 on both sides leave one. The ninth
        // cell starts at 88, so its pixel is at 93.
        QTest::newRow("nine by nine, one pixel each") << QSize(100, 100) << QSize(21, 21) << 5 << 9 << 9
                                                      << QRect(5, 5, 1, 1) << QRect(QPoint(5, 5), QPoint(93, 93))
                                                      << 81;
        // Counts above nine are cut to nine; used as given, they would leave cells of no width and
        // a loop of billions of steps.
        QTest::newRow("2^31-1 counts as nine") << QSize(100, 100) << QSize(21, 21) << 5 << INT_MAX << INT_MAX
                                               << QRect(5, 5, 1, 1) << QRect(QPoint(5, 5), QPoint(93, 93)) << 81;
        QTest::newRow("no cells across") << QSize(100, 100) << QSize(21, 21) << 5 << 0 << 3 << QRect() << QRect()
                                         << 0;
        QTest::newRow("negative count") << QSize(100, 100) << QSize(21, 21) << 5 << 3 << -1 << QRect() << QRect()
                                        << 0;
        // Cells of 50 pixels cannot hold two margins of 30, so no cell has any area and nothing is
        // drawn.
        QTest::newRow("cells narrower than their margins") << QSize(100, 100) << QSize(21, 21) << 30 << 2 << 2
                                                           << QRect() << QRect() << 0;
    }
    void tiles()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, text);
        QFETCH(int, margin);
        QFETCH(int, across);
        QFETCH(int, down);
        QFETCH(QRect, firstCell);
        Image target{unsigned(picture.width()), unsigned(picture.height())};
        const Image marker = Marker(text.width(), text.height());
        KLStampPlacement::DrawTiles(target, marker, 1.0, target.GetRect(), PlacementMargins(margin), 3, 100, across,
                                    down);
        int count = 0;
        QTEST(DrawnBounds(target, &count), "bounds");
        QTEST(count, "count");
        if (firstCell.isNull())
            return;
        // The first cell holds the middle of the text image when it is cut.
        const QPoint cut((text.width() - firstCell.width()) / 2, (text.height() - firstCell.height()) / 2);
        // For the nine by nine row the cut is (21 - 1) / 2 = 10, so the single visible pixel is
        // the text's middle one, 10, 10. Where the text fits its cell the cut is 0.
        PlacementCheckSource(target, firstCell, cut);
    }

    void scaledPartEqualsScaledWhole_data()
    {
        // Seven scales with five alignments make 35 rows. Scales such as 0.3 and 0.77 give sizes
        // that are not whole, where two ways of rounding would drift apart.
        QTest::addColumn<double>("s");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("margin");
        for (double s : {0.25, 0.3, 0.5, 0.77, 2.0, 3.0, 4.0})
        {
            for (int alignment : {0x21, 0x84, 0x42, 0x81, 0x24})
                QTest::addRow("s %g, alignment %x", s, alignment) << s << alignment << 3;
        }
    }
    void scaledPartEqualsScaledWhole()
    {
        QFETCH(double, s);
        QFETCH(int, alignment);
        QFETCH(int, margin);
        const Image sign = Marker(37, 23);
        // Smaller than the picture on every side, so the results are also compared where the
        // rectangle cuts the sign.
        const QRect rect(QPoint(7, 5), QPoint(144, 94));

        // The whole sign scaled as a QTransform maps its rectangle, then
        // placed at its scaled size.
        const QRect mapped = QTransform::fromScale(s, s).mapRect(QRect(0, 0, 37, 23));
        // The size is the rounded one: at 0.25 the 37 by 23 sign becomes 9 by 6, from 9.25 and
        // 5.75.
        Image whole{unsigned(mapped.width()), unsigned(mapped.height())};
        QVERIFY(TransformImage(sign, QTransform::fromScale(s, s), whole, QRect()));
        Image expected = AdjustmentsTest::Filled(150, 100, 0);
        // This sign is already scaled, so it is placed at 1.0; passing s here would scale it
        // twice.
        KLStampPlacement::DrawAligned(expected, whole, 1.0, rect, alignment, PlacementMargins(margin), 0, 100);
        // Scaled whole by the placement itself when no larger than the picture.
        Image small = AdjustmentsTest::Filled(150, 100, 0);
        KLStampPlacement::DrawAligned(small, sign, s, rect, alignment, PlacementMargins(margin), 0, 100);
        QCOMPARE(AdjustmentsTest::Pixels(small), AdjustmentsTest::Pixels(expected));

        // Only the drawn part scaled, as for a sign larger than the picture.
        Image drawn = AdjustmentsTest::Filled(150, 100, 0);
        // The edges of a Span are inclusive, hence the extra 1: columns 3 to 146 and rows 3 to 96.
        const KLStampPlacement::Span area{margin, margin, 150 - 1 - margin, 100 - 1 - margin};
        KLStampPlacement::DrawInArea(drawn, sign, s, area, rect, alignment, 0, 100);
        // Three blank pictures would be equal too, so the expected one must show some of the sign.
        QVERIFY(!DrawnBounds(expected).isNull());
        QCOMPARE(AdjustmentsTest::Pixels(drawn), AdjustmentsTest::Pixels(expected));
    }

    void hugeScaleDrawsTheVisiblePart()
    {
        // A 2000 by 1000 sign at 6000 times its size would be of gigabytes;
        // only the part inside the picture is made.
        Image target{600u, 400u};
        QElapsedTimer timer;
        timer.start();
        KLStampPlacement::DrawAligned(target, Marker(2000, 1000), 6000.0, target.GetRect(), 0x84, Margins{}, 3, 100);
        int count = 0;
        QCOMPARE(DrawnBounds(target, &count), QRect(0, 0, 600, 400));
        // At this scale the sign covers 12000000 by 6000000 pixels, so every pixel of the picture
        // lies inside it.
        QCOMPARE(count, 600 * 400);
        // The centre of the scaled sign is the sign's centre pixel.
        QCOMPARE(MarkerPoint(AdjustmentsTest::PixelAt(target, 300, 200)), QPoint(1000, 500));
        QVERIFY2(timer.elapsed() < 30000, "the scaled sign was made whole");
    }

private:
    std::unique_ptr<AdjustmentsTest::Fixture> m_fixture;
};

VARNEX_TEST_MAIN(TestStampPlacement)
#include "tst_stampplacement.moc"
