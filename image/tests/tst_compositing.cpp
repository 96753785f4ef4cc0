/*
 * Checks that compositing tiled images with BlendOn, BlendMaskOn, BlendOnInBands and KLPlaceSource
 * gives the right pixels. Most tests build plain pixel arrays, turn them into tiled images, run
 * one composition, flatten the result and compare it with a slow reference or with a second route
 * to the same result. The remaining tests cover input that must change nothing, images composed
 * onto themselves, and failures of the tile store. The images need the tile manager, so it is
 * started before the first test and released after the last.
 */
#include "BlendReference.h"
#include "KLBandedCompositing.h"
#include "KLCompositing.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"
#include "KLTileManagerTestAccess.h"
#include "TestTileStore.h"
#include "TileGrid.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <limits>
#include <vector>

namespace
{
using namespace BlendReference;
using CMYKImage = KLImage<KLCMYKA, 128, 64>;

// The list has gaps on purpose of coverage: beside the low run and 88 to 96 it holds isolated
// numbers, up to the largest 32-bit value. Each number must behave as the reference says, whatever
// its place in the list.
const unsigned kModes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                           20, 21, 22, 23, 24, 25, 26, 31, 64, 88, 89, 90, 91, 92, 93, 94, 95, 96, 200,
                           0xFFFFFFFFu};
// The four routes through the compositor: a tiled or a QImage source, each without and with a
// mask. Loops over this array hold every route to the same reference.
const Walk kWalks[] = {Walk::Tiled, Walk::Image, Walk::TiledMask, Walk::ImageMask};
} // namespace

// Qt Test runs the private slots as tests and pairs them by name: the slot X_data fills a table
// and X then runs once for each row. Renaming one of a pair without the other leaves QFETCH
// without its columns. The columns are also matched by name and type, so a QFETCH must repeat both
// exactly.
class TestCompositing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void modes_data();
    void modes();
    void geometry_data();
    void geometry();
    void bandsAgreeWithTheReference_data();
    void bandsAgreeWithTheReference();
    void placeSourceAgreesWithBlendOn_data();
    void placeSourceAgreesWithBlendOn();
    void tiledAgreesWithImage_data();
    void tiledAgreesWithImage();
    void opacityOutOfRange_data();
    void opacityOutOfRange();
    void commonSize();
    void emptyMask_data();
    void emptyMask();
    void wrongImageFormat_data();
    void wrongImageFormat();
    void cmykDoesNothing();
    void composeOntoItself_data();
    void composeOntoItself();
    void failureIsLoggedAndThrownOn();
};

// One tile store for the whole run: building one costs more than most tests.
void TestCompositing::initTestCase()
{
    KLTileManager::InitInstance(true);
}

void TestCompositing::cleanupTestCase()
{
    // The test images are locals of the test functions, so they are gone by the time Qt Test calls
    // this after the last test.
    KLTileManager::ReleaseInstance();
    KLFileIOManager::Stop();
}

void TestCompositing::modes_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<double>("opacity");
    // The 40 mode numbers, each with and without keep, give 80 rows at full opacity; the five
    // below add partial opacity.
    for (unsigned mode : kModes)
    {
        for (bool keep : {false, true})
            QTest::addRow("mode %u, %s", mode, keep ? "keeps alpha" : "writes alpha") << mode << keep << 1.0;
    }
    // 0.625 is exactly 160/256, so scaling it to the integer opacity loses nothing and a mismatch
    // here comes from the blending, not from rounding the opacity.
    QTest::newRow("Source Over at 0.625") << 0u << false << 0.625;
    QTest::newRow("Multiply at 0.625, keeps alpha") << 13u << true << 0.625;
    QTest::newRow("Luminosity at 0.625") << 90u << false << 0.625;
    QTest::newRow("Alpha To Grey at 0.625") << 88u << false << 0.625;
    QTest::newRow("Alpha Keep at 0.625") << 92u << false << 0.625;
}

// Every mode and flag in every walk, over an unaligned region that crosses
// source, destination and mask tile boundaries at different places.
void TestCompositing::modes()
{
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    QFETCH(double, opacity);
    // With tiles of 128 x 128, 300 x 260 pixels need 3 x 3 tiles; the last column holds 44 visible
    // pixels and the last row 4.
    const Inputs in(300, 260, 1);
    for (Walk walk : kWalks)
    {
        for (bool outsideVisible : {false, true})
        {
            // Without a mask there is no outside, so the second pass would repeat the first. Each
            // row therefore makes six calls: one for each of the two unmasked walks and two for
            // each masked one.
            if ((walk == Walk::Tiled || walk == Walk::Image) && outsideVisible)
                continue;
            Call call;
            // The smaller width and height win, so 160 x 130 pixels are composed. Source columns
            // 129 to 288 cross a tile edge at 256, while destination columns 1 to 160 cross one at
            // 128, so neither side's tiles can be walked in step with the other's.
            call.sourceRect = QRect(129, 1, 160, 200);
            call.destinationRect = QRect(1, 127, 200, 130);
            // This starts three columns left of the mask and is 120 wide against 160 composed,
            // which leaves columns without a mask pixel on both sides for outsideVisible to
            // decide.
            call.maskRect = QRect(-3, 130, 120, 200);
            call.outsideVisible = outsideVisible;
            call.mode = mode;
            call.keep = keep;
            call.opacity = opacity;
            const QString diff =
                Difference(FromTiled(Run(walk, call, in)), in.Expected(walk, call), &in.destination);
            // Difference gives an empty text when the pixels agree. QFAIL returns from the test,
            // so the first mismatch ends the row and later walks are not run for it.
            if (!diff.isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1, outside %2: %3")
                                     .arg(QLatin1String(WalkName(walk)))
                                     .arg(outsideVisible ? "visible" : "hidden", diff)));
        }
    }
}

void TestCompositing::geometry_data()
{
    // Offsets 1, 127 and 129 put an edge one pixel to either side of a tile boundary, where an
    // off-by-one in splitting the region shows. The rows are shared with
    // bandsAgreeWithTheReference(), which ignores the mask column.
    QTest::addColumn<QRect>("sourceRect");
    QTest::addColumn<QRect>("destinationRect");
    QTest::addColumn<QRect>("maskRect");
    QTest::newRow("aligned") << QRect(0, 0, 300, 260) << QRect(0, 0, 300, 260) << QRect(0, 0, 300, 260);
    // The region starts on tile corners, but the second source tile column lands on the first
    // destination column and the first source row on the second destination row.
    QTest::newRow("whole tile rows, tiles apart") << QRect(128, 0, 172, 260) << QRect(0, 128, 256, 132)
                                                  << QRect(128, 128, 172, 132);
    // Source and destination both start one pixel into a tile, so their boundaries coincide (129 -
    // 1 = 128) although the region itself does not start on one.
    QTest::newRow("offsets 1 and 129") << QRect(1, 1, 299, 259) << QRect(129, 129, 171, 131) << QRect(1, 129, 250, 200);
    // Here the boundaries do not coincide: the source reaches a new tile after a single column,
    // the destination only after 127.
    QTest::newRow("offsets 127 and 1") << QRect(127, 127, 170, 130) << QRect(1, 1, 299, 259) << QRect(127, 0, 170, 140);
    QTest::newRow("offsets 129 and 127") << QRect(129, 0, 171, 260) << QRect(127, 127, 200, 200) << QRect(129, 127, 50, 50);
    // Twenty columns are cut off at the left and forty rows at the bottom, leaving 230 x 60
    // pixels. The first pixel written must come from source column 20, not 0, and the mask has to
    // move by the same amount.
    QTest::newRow("destination partly outside") << QRect(0, 0, 300, 260) << QRect(-20, 200, 250, 100)
                                               << QRect(-130, -1, 300, 300);
    // Only 50 x 60 pixels of this source rectangle exist, so the rest of the destination rectangle
    // must stay as it was.
    QTest::newRow("source rectangle past the source") << QRect(250, 200, 100, 100) << QRect(10, 10, 100, 100)
                                                      << QRect(290, 250, 100, 100);
    // The last pixel of the source goes onto the first pixel of a destination tile.
    QTest::newRow("one pixel across nothing") << QRect(299, 259, 1, 1) << QRect(128, 128, 1, 1) << QRect(0, 0, 1, 1);
    // Column 300 is the first one past the right edge, so nothing at all may be written.
    QTest::newRow("misses the destination") << QRect(0, 0, 100, 100) << QRect(300, 0, 100, 100) << QRect(0, 0, 100, 100);
    // No pixel of the mask is reached, so the whole result hangs on outsideVisible.
    QTest::newRow("mask rectangle misses the mask") << QRect(5, 5, 200, 200) << QRect(60, 40, 200, 200)
                                                    << QRect(400, 400, 10, 10);
}

// Offsets and rectangles for a few modes whose kernels differ in shape.
void TestCompositing::geometry()
{
    QFETCH(QRect, sourceRect);
    QFETCH(QRect, destinationRect);
    QFETCH(QRect, maskRect);
    const Inputs in(300, 260, 11);
    for (unsigned mode : {0u, 13u, 88u, 90u})
    {
        for (Walk walk : kWalks)
        {
            // Bit 0 is outsideVisible and bit 1 is keep, so "flags 2" in a failure text means
            // alpha kept and the outside hidden. One row makes 4 modes x 4 walks x 4 flags = 64
            // calls.
            for (int flags = 0; flags < 4; ++flags)
            {
                // The values are given by position, so this list and the other braced ones depend
                // on the order of the members of Call.
                Call call{sourceRect, destinationRect, maskRect, (flags & 1) != 0, mode, (flags & 2) != 0, 0.75};
                const QString diff =
                    Difference(FromTiled(Run(walk, call, in)), in.Expected(walk, call), &in.destination);
                if (!diff.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("mode %1, %2, flags %3: %4")
                                         .arg(mode)
                                         .arg(QLatin1String(WalkName(walk)))
                                         .arg(flags)
                                         .arg(diff)));
            }
        }
    }
}

void TestCompositing::bandsAgreeWithTheReference_data()
{
    geometry_data();
}

// The tile rows of the destination composed at once on the pool, each from
// its own part of the source, give every pixel of one BlendOn.
void TestCompositing::bandsAgreeWithTheReference()
{
    QFETCH(QRect, sourceRect);
    QFETCH(QRect, destinationRect);
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // The global pool is shared by the whole process. The guard puts its thread count back even
    // when QFAIL leaves the function early.
    const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
    // A fixed count lets several tile rows run at once even on a machine whose default would be
    // one or two threads.
    pool->setMaxThreadCount(8);
    const Inputs in(300, 260, 31);
    for (unsigned mode : {0u, 13u, 88u, 90u})
    {
        for (bool keep : {false, true})
        {
            const Call call{sourceRect, destinationRect, QRect(), false, mode, keep, 0.75};
            // The bands write into the image in place, so each pass needs a fresh copy of the
            // destination.
            RGBAImage result = ToTiled(in.destination);
            BlendOnInBands(in.tiledSource, sourceRect, mode, result, destinationRect, call.opacity, keep);
            const QString diff = Difference(FromTiled(result), in.Expected(Walk::Tiled, call), &in.destination);
            if (!diff.isEmpty())
                QFAIL(qPrintable(QStringLiteral("mode %1%2: %3").arg(mode).arg(keep ? ", keeps alpha" : "").arg(diff)));
        }
    }
}

void TestCompositing::placeSourceAgreesWithBlendOn_data()
{
    QTest::addColumn<QSize>("destinationSize");
    QTest::addColumn<QRect>("sourceRect");
    QTest::addColumn<QRect>("destinationRect");
    QTest::addColumn<bool>("shares");
    // The source is 300 x 260: its right and bottom tiles are partly hidden.
    QTest::newRow("whole image onto one of its size") << QSize(300, 260) << QRect(0, 0, 300, 260)
                                                       << QRect(0, 0, 300, 260) << true;
    QTest::newRow("shifted by whole tiles") << QSize(520, 390) << QRect(0, 0, 300, 260) << QRect(128, 128, 300, 260)
                                            << true;
    // Source tile (1, 1) moves one tile left and one down, to destination tile (0, 2), so shifts
    // of opposite sign are covered in one row.
    QTest::newRow("a part shifted back by whole tiles") << QSize(520, 390) << QRect(128, 0, 172, 260)
                                                        << QRect(0, 128, 172, 260) << true;
    // Both rectangles reach past their images. Clipping must keep the shift of 128, so source
    // pixel (0, 0) still lands on (128, 128), as in the row "shifted by whole tiles".
    QTest::newRow("beyond both images") << QSize(520, 390) << QRect(-128, -128, 900, 900) << QRect(0, 0, 900, 900)
                                        << true;
    // The shift is (35, -4), not a multiple of 128, so pixels have to be copied and no tile can be
    // shared.
    QTest::newRow("shifted off the grid") << QSize(520, 390) << QRect(5, 7, 290, 250) << QRect(40, 3, 290, 250)
                                          << false;
    QTest::newRow("nothing in common") << QSize(520, 390) << QRect(0, 0, 300, 260) << QRect(600, 0, 300, 260)
                                       << false;
}

// The Source composition made by sharing tiles gives every pixel of the grid,
// hidden padding included, that one BlendOn gives; where the grids line up a
// tile wholly inside both images is the source's own.
void TestCompositing::placeSourceAgreesWithBlendOn()
{
    QFETCH(QSize, destinationSize);
    QFETCH(QRect, sourceRect);
    QFETCH(QRect, destinationRect);
    QFETCH(bool, shares);
    // The third argument differs from the one for the destination, which keeps the two sets of
    // pixels apart: equal pixels would hide a placement that did nothing.
    const RGBAImage source = ToTiled(RandomPixels(300, 260, 41));
    const Pixels before = RandomPixels(destinationSize.width(), destinationSize.height(), 43);
    RGBAImage expected = ToTiled(before);
    BlendOn(source, sourceRect, KLBlendMode::Source, expected, destinationRect, 1.0, false);
    RGBAImage placed = ToTiled(before);
    KLPlaceSource(source, sourceRect, placed, destinationRect);
    QVERIFY(TileGrid::Read(placed) == TileGrid::Read(expected));
    const QPoint shift = destinationRect.topLeft() - sourceRect.topLeft();
    // Source tile (1, 1) is the middle of the 3 x 3 grid, starts at (128, 128) and has no hidden
    // padding. Adding the shift gives the place where it should land: a shift of 128 leads to
    // (256, 256), which is destination tile (2, 2).
    const QPoint tile = QPoint(128, 128) + shift;
    const RGBAImage::Tile* slot = placed.GetTile(quint32(tile.x() / 128), quint32(tile.y() / 128));
    // Equal addresses prove that the tile is shared, which equal pixels would not. The pointer is
    // tested first because in the row "nothing in common" the position is tile column 5, while 520
    // pixels give only columns 0 to 4.
    const bool shared = slot && slot->constData() == source.GetTile(1, 1)->constData();
    QCOMPARE(shared, shares);
}

void TestCompositing::tiledAgreesWithImage_data()
{
    QTest::addColumn<bool>("masked");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("keep");
    // Only modes with the same rule for both kinds of source belong here; adding one whose rules
    // differ would fail without anything being broken.
    for (unsigned mode : {0u, 3u, 6u, 8u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u})
        for (bool keep : {false, true})
            QTest::addRow("mode %u%s", mode, keep ? ", keeps alpha" : "") << false << mode << keep;
    QTest::newRow("masked Source Over") << true << 0u << false;
}

// Where the rule tables give both sources the same rule, a tiled source and
// the same pixels in one QImage compose alike.
void TestCompositing::tiledAgreesWithImage()
{
    QFETCH(bool, masked);
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    const Inputs in(300, 260, 21);
    // The common region is 170 x 129. At 0.8 the scaled opacity is 204.8, which is cut to 204, so
    // both walks must also round the opacity alike.
    Call call{QRect(3, 130, 280, 129), QRect(126, 2, 170, 255), QRect(-1, 1, 200, 150), true, mode, keep, 0.8};
    const RGBAImage tiled = Run(masked ? Walk::TiledMask : Walk::Tiled, call, in);
    const RGBAImage image = Run(masked ? Walk::ImageMask : Walk::Image, call, in);
    // The two walks are compared only with each other here; modes() holds each of them to the
    // reference.
    QCOMPARE(Difference(FromTiled(tiled), FromTiled(image)), QString());
}

void TestCompositing::opacityOutOfRange_data()
{
    QTest::addColumn<double>("opacity");
    // The in-range opacity that must give the same pixels as the one under test.
    QTest::addColumn<double>("actsAs");
    // 0.003 x 256 is 0.768, which truncates to 0.
    QTest::newRow("below 1/256") << 0.003 << 0.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("negative") << -0.5 << 0.0;
    // Converting NaN to an integer is undefined in C++, so it has to be caught while it is still a
    // floating-point value. It must count as fully transparent.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("above 1") << 1.7 << 1.0;
    // Scaled by 256 this no longer fits a 32-bit integer, so the limit has to be applied before
    // the conversion, not after it.
    QTest::newRow("huge") << 1e12 << 1.0;
}

// The opacity integer stays within 0..256 on every walk; a value that the
// truncation would put above 256 composes as opaque.
void TestCompositing::opacityOutOfRange()
{
    QFETCH(double, opacity);
    QFETCH(double, actsAs);
    const Inputs withMask(200, 150, 31);
    // The same source and destination with a mask that has no pixels, so that the opacity limits
    // are also checked where a masked walk has no mask to read.
    const Inputs emptyMask(withMask.source, withMask.destination, Pixels());
    for (Walk walk : kWalks)
    {
        for (const Inputs* in : {&withMask, &emptyMask})
        {
            Call call{QRect(0, 0, 200, 150), QRect(7, 9, 200, 150), QRect(0, 0, 200, 150), true, 13, false, opacity};
            const Pixels actual = FromTiled(Run(walk, call, *in));
            // The same call again with the in-range value. The reference below also gets this
            // value, so it is never asked to handle an opacity out of range.
            call.opacity = actsAs;
            QCOMPARE(Difference(actual, FromTiled(Run(walk, call, *in))), QString());
            QCOMPARE(Difference(actual, in->Expected(walk, call)), QString());
        }
    }
}

// A 100 x 50 source rectangle onto a 60 x 80 destination rectangle composes
// 60 x 50 pixels at the destination rectangle's corner.
void TestCompositing::commonSize()
{
    // Opaque blue over opaque green at full opacity replaces the pixel completely, so the colour
    // alone tells which pixels were composed.
    Pixels source{300, 300, std::vector<quint32>(300 * 300, 0xFF0000FFu)};
    const Pixels destination{300, 300, std::vector<quint32>(300 * 300, 0xFF00FF00u)};
    RGBAImage result = ToTiled(destination);
    BlendOn(ToTiled(source), QRect(10, 20, 100, 50), 0, result, QRect(120, 100, 60, 80), 1.0, false);
    const Pixels actual = FromTiled(result);
    // The whole image is checked, not just the rectangle, so a stray write outside it fails as
    // well. The rectangle starts at (120, 100) and crosses a tile edge both ways at 128.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            QCOMPARE(actual.At(x, y), QRect(120, 100, 60, 50).contains(x, y) ? 0xFF0000FFu : 0xFF00FF00u);
}

void TestCompositing::emptyMask_data()
{
    QTest::addColumn<bool>("outsideVisible");
    QTest::addColumn<bool>("keep");
    QTest::newRow("outside visible") << true << false;
    QTest::newRow("outside visible, keeps alpha") << true << true;
    QTest::newRow("outside hidden") << false << false;
}

// A 0 x 0 mask composes exactly as without a mask when the outside is
// visible (Clear erases alpha there, while through a mask it would take the
// Source Over fallback), and changes nothing when it is hidden.
void TestCompositing::emptyMask()
{
    QFETCH(bool, outsideVisible);
    QFETCH(bool, keep);
    const Pixels source = RandomPixels(260, 200, 41);
    const Pixels destination = RandomPixels(260, 200, 42);
    const RGBAImage tiledSource = ToTiled(source);
    // A default-constructed image serves as the 0 x 0 mask.
    const RGBAImage noMask;
    RGBAImage masked = ToTiled(destination);
    BlendMaskOn(tiledSource, QRect(5, 5, 250, 190), 2, masked, QRect(130, 1, 250, 190), 1.0, noMask,
                QRect(0, 0, 250, 190), outsideVisible, keep);
    RGBAImage plain = ToTiled(destination);
    // With the outside hidden, plain stays the untouched destination, so the one comparison below
    // covers both cases.
    if (outsideVisible)
        BlendOn(tiledSource, QRect(5, 5, 250, 190), 2, plain, QRect(130, 1, 250, 190), 1.0, keep);
    QCOMPARE(Difference(FromTiled(masked), FromTiled(plain)), QString());
    // Guards against a false pass in which neither call did anything and the two results agree for
    // that reason.
    if (outsideVisible && !keep)
        QVERIFY(Difference(FromTiled(masked), destination) != QString());
}

void TestCompositing::wrongImageFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("RGB32") << int(QImage::Format_RGB32);
    QTest::newRow("ARGB32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    QTest::newRow("Grayscale8") << int(QImage::Format_Grayscale8);
    QTest::newRow("null image") << int(QImage::Format_Invalid);
}

// A QImage that is not ARGB32 is never read as 32-bit pixels: both entries
// refuse it with a log line and change nothing.
void TestCompositing::wrongImageFormat()
{
    QFETCH(int, format);
    // A null image cannot be made by conversion, so it is constructed directly; its format is
    // Format_Invalid, which is the number the log line must then carry.
    const QImage source = format == QImage::Format_Invalid
                              ? QImage()
                              : ToQImage(RandomPixels(200, 200, 51)).convertToFormat(QImage::Format(format));
    const Pixels destination = RandomPixels(200, 200, 52);
    const RGBAImage mask = ToTiled(RandomPixels(200, 200, 53));
    RGBAImage result = ToTiled(destination);
    // The $ ties the number to the end of the line, so that format 1 is not satisfied by 13. The
    // four backslashes become two in the pattern, which match a single one in the path.
    const QString line = QStringLiteral("Line=\\d+, file=\"src\\\\KLImage\"\\. Wrong input qimage format %1$").arg(format);
    // One expected line is announced before each call, as the plain and the masked entry each log
    // their own.
    ExpectLog(line);
    BlendOn(source, QRect(0, 0, 200, 200), 0, result, QRect(0, 0, 200, 200), 1.0, false);
    ExpectLog(line);
    BlendMaskOn(source, QRect(0, 0, 200, 200), 0, result, QRect(0, 0, 200, 200), 1.0, mask, QRect(0, 0, 200, 200),
                true, false);
    QCOMPARE(Difference(FromTiled(result), destination), QString());
}

void TestCompositing::cmykDoesNothing()
{
    CMYKImage source(200, 100);
    KLCMYKA ink;
    // Opaque, strong ink, so a call that did compose would have something visible to write.
    ink.a = 255;
    ink.k = 200;
    source.Fill(ink);
    CMYKImage destination(200, 100);
    // The copy is taken before the calls and the loop below compares tile addresses with it. The
    // test therefore asks for more than equal pixels: destination must still hold the very same
    // tiles.
    const CMYKImage before(destination);
    const RGBAImage mask = ToTiled(RandomPixels(200, 100, 61));
    BlendOn(source, QRect(0, 0, 200, 100), 0, destination, QRect(0, 0, 200, 100), 1.0, false);
    BlendMaskOn(source, QRect(0, 0, 200, 100), 0, destination, QRect(0, 0, 200, 100), 1.0, mask,
                QRect(0, 0, 200, 100), true, false);
    for (quint32 ty = 0; ty < destination.GetTilesDown(); ++ty)
        for (quint32 tx = 0; tx < destination.GetTilesAcross(); ++tx)
            QCOMPARE(destination.GetTile(tx, ty)->constData(), before.GetTile(tx, ty)->constData());
}

void TestCompositing::composeOntoItself_data()
{
    QTest::addColumn<bool>("sourceIsDestination");
    QTest::addColumn<bool>("maskIsDestination");
    QTest::addColumn<bool>("imageSource");
    QTest::newRow("source is the destination") << true << false << false;
    QTest::newRow("source and mask are the destination") << true << true << false;
    QTest::newRow("mask is the destination") << false << true << false;
    QTest::newRow("QImage source, mask is the destination") << false << true << true;
}

// Composing an image onto itself reads it as it was before the call (and
// does not wait forever on its own tile locks).
void TestCompositing::composeOntoItself()
{
    QFETCH(bool, sourceIsDestination);
    QFETCH(bool, maskIsDestination);
    QFETCH(bool, imageSource);
    const Pixels destination = RandomPixels(300, 260, 71);
    const Pixels other = RandomPixels(300, 260, 72);
    // The pixel arrays stay separate from the tiled image, so the reference reads the old values
    // even when the image is its own source or mask.
    const Pixels& source = sourceIsDestination ? destination : other;
    const Pixels& mask = maskIsDestination ? destination : other;
    const bool masked = maskIsDestination;
    // Shifted by one pixel and by 129 pixels, so that every written tile is
    // read again afterwards.
    Call call{QRect(0, 0, 299, 259), QRect(1, 1, 299, 259), QRect(129, 0, 171, 260), true, 13, false, 0.9};
    // The mask takes part only when it is the destination itself, so the first row runs without
    // one.
    const Walk walk = imageSource ? Walk::ImageMask : (masked ? Walk::TiledMask : Walk::Tiled);
    if (imageSource)
        call.mode = 0;

    RGBAImage image = ToTiled(destination);
    if (!masked)
    {
        BlendOn(image, call.sourceRect, call.mode, image, call.destinationRect, call.opacity, call.keep);
    }
    else if (imageSource)
    {
        // The QImage holds its own pixels, so in this case the image is shared only between mask
        // and destination.
        BlendMaskOn(ToQImage(source), call.sourceRect, call.mode, image, call.destinationRect, call.opacity, image,
                    call.maskRect, call.outsideVisible, call.keep);
    }
    else
    {
        const RGBAImage otherImage = ToTiled(other);
        BlendMaskOn(sourceIsDestination ? image : otherImage, call.sourceRect, call.mode, image,
                    call.destinationRect, call.opacity, image, call.maskRect, call.outsideVisible, call.keep);
    }
    QCOMPARE(Difference(FromTiled(image), ExpectedResult(walk, call, source, destination, mask)), QString());
}

// A failure inside is logged with the catch-block lines and thrown on; with a
// tiled source the body logs it as well.
void TestCompositing::failureIsLoggedAndThrownOn()
{
    // One RAM block: the destination tile holds it for writing, so the source
    // (or mask) tile finds none.
    const SingleBlockTileStore store;
    // Each image is exactly one tile. They can be filled one after another with a single block
    // because no tile stays held between the fills.
    RGBAImage destination(128, 128);
    destination.Fill(KLRGBA32i(0xFF000000u));
    RGBAImage source(128, 128);
    source.Fill(KLRGBA32i(0xFFFFFFFFu));
    RGBAImage mask(128, 128);
    mask.Fill(KLRGBA32i(0xFFFFFFFFu));
    const QString line = QStringLiteral(
        "Unexpected exception: line=\\d+, file=\"src\\\\KLImage\"\\. Exception content:\"Nothing to swap\\.\"$");
    const QRect all(0, 0, 128, 128);

    // Announced twice because a tiled source logs the failure in the body and again in the catch
    // block.
    ExpectLog(line);
    ExpectLog(line);
    QVERIFY_EXCEPTION_THROWN(BlendOn(source, all, 0, destination, all, 1.0, false), KLTMSwapError);
    ExpectLog(line);
    ExpectLog(line);
    QVERIFY_EXCEPTION_THROWN(BlendMaskOn(source, all, 0, destination, all, 1.0, mask, all, true, false),
                             KLTMSwapError);
    // One line is enough here: the QImage source needs no tile, so it is the mask tile that finds
    // no block, and only the catch block logs it.
    ExpectLog(line);
    QVERIFY_EXCEPTION_THROWN(
        BlendMaskOn(ToQImage(Pixels{128, 128, std::vector<quint32>(128 * 128, 0xFFFFFFFFu)}), all, 0, destination,
                    all, 1.0, mask, all, true, false),
        KLTMSwapError);
    // Every tile access was given back: the destination can be read.
    QCOMPARE(destination.GetColor(5, 5), KLRGBA32i(0xFF000000u));
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing when linking.
VARNEX_TEST_MAIN(TestCompositing)
#include "tst_compositing.moc"
