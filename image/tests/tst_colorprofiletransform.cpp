/*
 * Checks a colour profile transform by converting the same pixels a second time with direct Little
 * CMS calls and asking for identical words. The helpers first make ICC profiles in memory, load
 * them into profile objects, and produce pixel patterns, images and reference results. The tests
 * then send those patterns through the single pixel, byte run, row, QImage and tiled forms in both
 * directions. Further tests cover transforms that must do nothing, copies that outlive their
 * original, and rows converted in parallel. Tiled images need the tile manager, which is set up
 * before a test and released after it.
 */
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLRGBA32ColorProfileTransform.h"
#include "ProfileFileSupport.h"
#include "KLTileManager.h"
#include "StraightReference.h"
#include "TileGrid.h"
#include "VNCMSProfile.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QtTest>

#include <lcms2.h>

#include <memory>
#include <numeric>
#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

// Profiles written by Little CMS itself: two RGB display profiles with the same
// white point and curves but other green primaries, so that the conversion
// between them changes nearly every pixel, and a grey one.
QByteArray ProfileTestRgb(const char* description, double greenX, double greenY)
{
    // Only the green primary comes from the caller. Red, blue, white point and the 2.2 gamma are
    // fixed, so two profiles made here differ in the green point alone.
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {greenX, greenY, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // The profile keeps its own copy of the curve, so the curve can go now. All three array
    // entries point to this one curve, which is why it is freed once and not three times.
    cmsFreeToneCurve(curve);
    return ProfileFileTest::DescribedProfileBytes(profile, description);
}

QByteArray ProfileTestGrey()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    const cmsHPROFILE profile = cmsCreateGrayProfile(&white, curve);
    cmsFreeToneCurve(curve);
    return ProfileFileTest::DescribedProfileBytes(profile, "Test grey");
}

QByteArray ProfileTestNarrowBytes()
{
    return ProfileTestRgb("Test narrow RGB", 0.30, 0.60);
}

QByteArray ProfileTestWideBytes()
{
    return ProfileTestRgb("Test wide RGB", 0.21, 0.71);
}

VNCMSProfile ProfileTestLoad(const QByteArray& bytes)
{
    // Empty bytes skip the load and return a profile that was never loaded.
    // emptyTransformChangesNothing relies on this for its rows without a profile.
    VNCMSProfile profile;
    if (!bytes.isEmpty() && !profile.Load(bytes.constData(), bytes.size()))
        qFatal("a profile written by Little CMS did not load");
    return profile;
}

// What Little CMS itself makes of the words, converted in place in the 4-byte
// layout that the transform uses (perceptual intent, the alpha byte untouched).
std::vector<quint32> ProfileTestReference(const QByteArray& from, const QByteArray& to, std::vector<quint32> words)
{
    const cmsHPROFILE source = cmsOpenProfileFromMem(from.constData(), cmsUInt32Number(from.size()));
    const cmsHPROFILE target = cmsOpenProfileFromMem(to.constData(), cmsUInt32Number(to.size()));
    // In a little-endian word 0xAARRGGBB the bytes lie in the order blue, green, red, alpha, hence
    // BGRA. With flags 0 Little CMS does not write the extra channel, so alpha survives because
    // input and output are the same buffer.
    const cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_BGRA_8, target, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    // The size argument counts pixels, not bytes: one word is one pixel.
    cmsDoTransform(transform, words.data(), words.data(), cmsUInt32Number(words.size()));
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(target);
    return words;
}

// Words that differ in every byte from pixel to pixel, alpha included.
std::vector<quint32> ProfileTestPattern(int count)
{
    std::vector<quint32> words(static_cast<size_t>(count));
    // Multiplication binds before the exclusive or and wraps modulo 2^32. Index 0 gives 0x3C5A69E1
    // and index 1 gives 0x9E3779B1 ^ 0x3C5A69E1 = 0xA26D1050. The factor is odd, so no two indices
    // give the same word.
    for (int i = 0; i < count; ++i)
        words[size_t(i)] = quint32(i) * 2654435761u ^ 0x3C5A69E1u;
    return words;
}

QImage ProfileTestImage(const std::vector<quint32>& words, int width)
{
    // The height is an integer division, so the word count should be a multiple of the width;
    // left-over words would be dropped. ARGB32 is not premultiplied and therefore stores the words
    // exactly as they are.
    QImage image(width, int(words.size()) / width, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(words.data() + y * width, width, reinterpret_cast<quint32*>(image.scanLine(y)));
    return image;
}

// Reads rows as 32-bit words, so the image must be in a 32-bit format. Callers check the format or
// convert first.
std::vector<quint32> ProfileTestWords(const QImage& image)
{
    std::vector<quint32> words;
    for (int y = 0; y < image.height(); ++y)
    {
        const quint32* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        words.insert(words.end(), row, row + image.width());
    }
    return words;
}

// Through the base reference, overload lookup starts in the base class and finds the run form that
// takes a void pointer and a byte length. The call is virtual, so the derived transform still does
// the work.
const KLColorTransformBase& ProfileTestBase(const KLRGBA32ColorProfileTransform& transform)
{
    return transform;
}

// The transform in the chosen direction, in each of its forms.
struct ProfileTestDirection
{
    // Only a reference is kept, so the transform must outlive this object.
    const KLRGBA32ColorProfileTransform& transform;
    bool forward;

    void Pixel(KLRGBA32i& pixel) const { forward ? transform(pixel) : transform.Invert(pixel); }
    // The length is in bytes here, while Row below counts pixels.
    void Run(void* pixels, unsigned length) const
    {
        forward ? ProfileTestBase(transform)(pixels, length) : ProfileTestBase(transform).Invert(pixels, length);
    }
    void Row(KLRGBA32i* row, int count) const
    {
        forward ? transform.ApplyToRow(row, count) : transform.InvertRow(row, count);
    }
    void Image(QImage& image) const { forward ? transform(image) : transform.Invert(image); }
    void Tiled(RGBAImage& image) const { forward ? transform(image) : transform.Invert(image); }
};

// Gives the address of a tile's pixels as a mark of identity: two images share a tile exactly when
// the addresses are equal. The image is taken as const, so only read access is asked for.
const KLTileData* ProfileTestTile(const RGBAImage& image, quint32 tx, quint32 ty)
{
    return image.GetTile(tx, ty)->constData();
}
} // namespace

// Qt Test runs init and cleanup around each test function and each of its data rows. A slot whose
// name ends in _data fills the table for the slot named without that ending.
class TestColorProfileTransform : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void everyFormMatchesLittleCms_data();
    void everyFormMatchesLittleCms();
    void imageOfAnotherFormatIsConverted_data();
    void imageOfAnotherFormatIsConverted();
    void emptyTransformChangesNothing_data();
    void emptyTransformChangesNothing();
    void runReadsWholePixelsOfBytes();
    void copiesAndAssignments();
    void rowsOnSeveralThreads();
};

void TestColorProfileTransform::init()
{
    KLTileManager::InitInstance(true);
}

void TestColorProfileTransform::cleanup()
{
    // The tiled images are locals of the test functions, so they are destroyed before the manager
    // is released.
    KLTileManager::ReleaseInstance();
}

void TestColorProfileTransform::cleanupTestCase()
{
    // Runs once, after the last test function, and not after each one as cleanup does.
    KLFileIOManager::Stop();
}

void TestColorProfileTransform::everyFormMatchesLittleCms_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("forward") << true;
    QTest::newRow("inverse") << false;
}

// Pixel, run, row, QImage and tiled forms give what cmsDoTransform gives, from
// the first profile to the second or back; alpha keeps its value.
void TestColorProfileTransform::everyFormMatchesLittleCms()
{
    QFETCH(bool, forward);
    const QByteArray narrow = ProfileTestNarrowBytes();
    const QByteArray wide = ProfileTestWideBytes();
    const KLRGBA32ColorProfileTransform transform(ProfileTestLoad(narrow), ProfileTestLoad(wide));
    const ProfileTestDirection direction{transform, forward};

    // 37 x 9 gives 333 pixels. The later checks use them as one run, as a first row with eight
    // untouched rows behind it, and as an image.
    const int width = 37;
    const std::vector<quint32> source = ProfileTestPattern(width * 9);
    const std::vector<quint32> expected =
        forward ? ProfileTestReference(narrow, wide, source) : ProfileTestReference(wide, narrow, source);
    int changed = 0;
    for (size_t i = 0; i < source.size(); ++i)
    {
        // This checks the reference itself: if Little CMS changed alpha here, the comparisons
        // below would expect the wrong thing.
        QCOMPARE(expected[i] >> 24, source[i] >> 24);
        changed += expected[i] != source[i];
    }
    // More than 166 of the 333 pixels must change. Without this, a transform that does nothing
    // could pass if the two profiles happened to convert to the same values.
    QVERIFY2(changed > int(source.size()) / 2, "the two test profiles should differ");

    for (size_t i = 0; i < source.size(); ++i)
    {
        KLRGBA32i pixel(source[i]);
        direction.Pixel(pixel);
        QCOMPARE(quint32(pixel), expected[i]);
    }

    std::vector<quint32> run = source;
    direction.Run(run.data(), unsigned(run.size() * 4));
    QCOMPARE(run, expected);

    std::vector<quint32> row = source;
    // Only the first 37 words are passed. The next two checks require those to be converted and
    // the 296 words after them to stay, so a row call may not run past its count.
    direction.Row(reinterpret_cast<KLRGBA32i*>(row.data()), width);
    QVERIFY(std::equal(row.begin(), row.begin() + width, expected.begin()));
    QVERIFY(std::equal(row.begin() + width, row.end(), source.begin() + width));

    QImage image = ProfileTestImage(source, width);
    direction.Image(image);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(ProfileTestWords(image), expected);

    // Only the pixels inside the image change, across tile edges; what lies
    // beyond them in the edge tiles stays.
    RGBAImage tiled(150, 131);
    // With tiles of 128 the image takes 2 x 2 tiles. The right tiles hold only 22 image columns
    // and the bottom ones 3 image rows, so much of the grid lies outside the image.
    const QVector<quint32> grid = TileGrid::Pattern(tiled);
    TileGrid::Write(tiled, grid);
    direction.Tiled(tiled);
    const QVector<quint32> after = TileGrid::Read(tiled);
    const std::vector<quint32> gridWords(grid.begin(), grid.end());
    // The reference converts the whole grid, outside words too; the loop below then picks the
    // converted or the original word by position.
    const std::vector<quint32> gridExpected =
        forward ? ProfileTestReference(narrow, wide, gridWords) : ProfileTestReference(wide, narrow, gridWords);
    for (int i = 0; i < grid.size(); ++i)
    {
        const quint32 want = TileGrid::Inside(tiled, i) ? gridExpected[size_t(i)] : grid[i];
        // Compared by hand so that a failure names the grid index and shows both words in
        // hexadecimal.
        if (after[i] != want)
            QFAIL(qPrintable(QStringLiteral("grid word %1: %2, expected %3").arg(i).arg(after[i], 8, 16).arg(want, 8, 16)));
    }
}

void TestColorProfileTransform::imageOfAnotherFormatIsConverted_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("RGB32") << int(QImage::Format_RGB32);
    QTest::newRow("indexed") << int(QImage::Format_Indexed8);
    QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("grey") << int(QImage::Format_Grayscale8);
}

// The picture is converted to ARGB32 first and then to the other profile; the
// caller's image comes back in that format.
void TestColorProfileTransform::imageOfAnotherFormatIsConverted()
{
    QFETCH(int, format);
    const QByteArray narrow = ProfileTestNarrowBytes();
    const QByteArray wide = ProfileTestWideBytes();
    const KLRGBA32ColorProfileTransform transform(ProfileTestLoad(narrow), ProfileTestLoad(wide));

    QImage image = ProfileTestImage(ProfileTestPattern(16 * 4), 16).convertToFormat(QImage::Format(format));
    // Taken before the transform changes the image, and after the change of format. Colours lost
    // to a palette or to grey are thus already missing from the expectation.
    const QImage asArgb = StraightReference::Straight(image);
    transform(image);

    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(ProfileTestWords(image), ProfileTestReference(narrow, wide, ProfileTestWords(asArgb)));
}

void TestColorProfileTransform::emptyTransformChangesNothing_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::newRow("no profiles") << QByteArray() << QByteArray();
    QTest::newRow("equal profiles") << ProfileTestWideBytes() << ProfileTestWideBytes();
    // The green primaries differ but the description is the same, and the test still expects no
    // conversion. Profiles with equal descriptions count as equal here.
    QTest::newRow("same description") << ProfileTestRgb("Twin", 0.30, 0.60) << ProfileTestRgb("Twin", 0.21, 0.71);
    // A grey source profile is loaded correctly, yet it gives no conversion of RGB pixels.
    QTest::newRow("grey to RGB") << ProfileTestGrey() << ProfileTestWideBytes();
    QTest::newRow("RGB to none") << ProfileTestWideBytes() << QByteArray();
}

// Neither direction changes a pixel, an image's format or a shared tile.
void TestColorProfileTransform::emptyTransformChangesNothing()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    const KLRGBA32ColorProfileTransform built(ProfileTestLoad(from), ProfileTestLoad(to));
    const KLRGBA32ColorProfileTransform defaulted;
    const std::vector<quint32> source = ProfileTestPattern(8 * 3);

    for (const KLRGBA32ColorProfileTransform* transform : {&built, &defaulted})
    {
        for (bool forward : {true, false})
        {
            const ProfileTestDirection direction{*transform, forward};
            KLRGBA32i pixel(source[3]);
            direction.Pixel(pixel);
            QCOMPARE(quint32(pixel), source[3]);

            std::vector<quint32> words = source;
            // Run and Row work on the same buffer in the same direction, so the second is not the
            // inverse of the first and cannot hide a change by it.
            direction.Run(words.data(), unsigned(words.size() * 4));
            direction.Row(reinterpret_cast<KLRGBA32i*>(words.data()), int(words.size()));
            QCOMPARE(words, source);

            // An active transform would turn this image into ARGB32. An empty one must leave even
            // the format alone.
            QImage indexed = ProfileTestImage(source, 8).convertToFormat(QImage::Format_Indexed8);
            const QImage indexedBefore = indexed.copy();
            direction.Image(indexed);
            QCOMPARE(indexed.format(), QImage::Format_Indexed8);
            QCOMPARE(indexed, indexedBefore);

            RGBAImage tiled(130, 2);
            TileGrid::Write(tiled, TileGrid::Pattern(tiled));
            // Copied after the pattern is written, so both images share the written tiles. Tile 1
            // holds columns 128 and 129; an equal address afterwards shows that it was not
            // detached, which equal pixels alone would not.
            const RGBAImage shared(tiled);
            direction.Tiled(tiled);
            QCOMPARE(ProfileTestTile(tiled, 1, 0), ProfileTestTile(shared, 1, 0));
        }
    }
}

void TestColorProfileTransform::runReadsWholePixelsOfBytes()
{
    const QByteArray narrow = ProfileTestNarrowBytes();
    const QByteArray wide = ProfileTestWideBytes();
    const KLRGBA32ColorProfileTransform transform(ProfileTestLoad(narrow), ProfileTestLoad(wide));
    // Two equal words, so a second pixel converted by mistake would be seen as a changed word.
    const std::vector<quint32> source = {0xFF20A040u, 0xFF20A040u};
    const quint32 converted = ProfileTestReference(narrow, wide, source)[0];
    QVERIFY(converted != source[0]);

    std::vector<quint32> run = source;
    // Seven bytes hold one whole pixel and three spare bytes, so only the first word may change.
    ProfileTestBase(transform)(run.data(), 7);
    QCOMPARE(run, (std::vector<quint32>{converted, source[1]}));
    run = source;
    // Three bytes hold no whole pixel. This call and the null, zero and negative counts after it
    // must all leave the run as it was.
    ProfileTestBase(transform)(run.data(), 3);
    ProfileTestBase(transform)(nullptr, 8);
    transform.ApplyToRow(nullptr, 4);
    transform.ApplyToRow(reinterpret_cast<KLRGBA32i*>(run.data()), 0);
    transform.InvertRow(reinterpret_cast<KLRGBA32i*>(run.data()), -1);
    QCOMPARE(run, source);
}

// Copies build transforms of their own from the same profiles: they convert as
// the original does and outlive it; assignment replaces the conversion.
void TestColorProfileTransform::copiesAndAssignments()
{
    const QByteArray narrow = ProfileTestNarrowBytes();
    const QByteArray wide = ProfileTestWideBytes();
    const std::vector<quint32> source = ProfileTestPattern(64);
    const std::vector<quint32> expected = ProfileTestReference(narrow, wide, source);
    const std::vector<quint32> inverse = ProfileTestReference(wide, narrow, source);
    // Each call starts from a fresh copy of the source, so the results do not build on one
    // another.
    const auto converts = [&source](const KLRGBA32ColorProfileTransform& transform, bool forward) {
        std::vector<quint32> words = source;
        ProfileTestDirection{transform, forward}.Row(reinterpret_cast<KLRGBA32i*>(words.data()), int(words.size()));
        return words;
    };

    auto original = std::make_unique<KLRGBA32ColorProfileTransform>(ProfileTestLoad(narrow), ProfileTestLoad(wide));
    const KLRGBA32ColorProfileTransform copy(*original);
    KLRGBA32ColorProfileTransform assigned;
    QCOMPARE(converts(assigned, true), source);
    assigned = *original;
    // Destroying the original before the copies are used shows that they hold nothing that
    // belonged to it.
    original.reset();
    QCOMPARE(converts(copy, true), expected);
    QCOMPARE(converts(copy, false), inverse);
    QCOMPARE(converts(assigned, true), expected);
    QCOMPARE(converts(assigned, false), inverse);

    // Self-assignment must not release the conversion before it has been read; the transform has
    // to work as before.
    assigned = assigned;
    QCOMPARE(converts(assigned, true), expected);

    // With the profiles exchanged, the forward direction must give what the inverse gave before.
    assigned = KLRGBA32ColorProfileTransform(ProfileTestLoad(wide), ProfileTestLoad(narrow));
    QCOMPARE(converts(assigned, true), inverse);
    // Assigning an empty transform has to clear both directions, so the old conversion may not
    // linger in either.
    assigned = KLRGBA32ColorProfileTransform();
    QCOMPARE(converts(assigned, true), source);
    QCOMPARE(converts(assigned, false), source);
}

// One object converts the rows of a picture on pool threads at once, as the
// views do, with the result of one whole-image conversion.
void TestColorProfileTransform::rowsOnSeveralThreads()
{
    const KLRGBA32ColorProfileTransform transform(ProfileTestLoad(ProfileTestNarrowBytes()),
                                                  ProfileTestLoad(ProfileTestWideBytes()));
    const int width = 301;
    const QImage source = ProfileTestImage(ProfileTestPattern(width * 200), width);
    QImage whole = source;
    transform(whole);

    // A deep copy, so the threads write into memory that neither source nor whole shares.
    QImage rows = source.copy();
    std::vector<int> lines(size_t(rows.height()));
    std::iota(lines.begin(), lines.end(), 0);
    // A non-const call may detach the image, so the pointer is fetched once on this thread. The
    // workers then use only the pointer and the stride.
    uchar* bits = rows.bits();
    const int stride = rows.bytesPerLine();
    // Row y starts at y * stride, and no two workers get the same y, so their writes do not
    // overlap. The call returns after the last row, which keeps the captured reference valid for
    // as long as it is used.
    QtConcurrent::blockingMap(lines, [&transform, bits, stride, width](int y) {
        transform.ApplyToRow(reinterpret_cast<KLRGBA32i*>(bits + y * stride), width);
    });
    QCOMPARE(rows, whole);
}

VARNEX_TEST_MAIN(TestColorProfileTransform)
#include "tst_colorprofiletransform.moc"
