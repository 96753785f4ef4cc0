#include "FilterTestSupport.h"
#include "KLFilterProcessing.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <climits>
#include <limits>
#include <memory>

namespace
{
using FilterTest::Grid;
using FilterTest::Image;
using FilterTest::LineRule;

// Test rows carry the kind as a plain int, which QTest columns take without registering a type;
// RunFilter and RuleOfFilter cast it back. A new kind needs a case in both, and in MarginOfFilter
// if it reads further than one pixel.
enum FilterKind
{
    BoxFilter,
    GaussianFilter,
    SharpenFilter,
    SmoothenFilter
};

// Runs one of the four separable filters with its parameter p over input.
Image RunFilter(int kind, double p, const KLFilterInput& input)
{
    // The lock and the cancel flag belong to this call alone, so the run is neither held up nor
    // cancelled from outside.
    QReadWriteLock guard;
    bool cancel = false;
    switch (FilterKind(kind))
    {
    case BoxFilter:
    {
        KLBoxBlurProcessing::BlurData data;
        // Assigns only the base part of data: source and selection come from input, while the
        // filter's own radius is left for the next line.
        static_cast<KLFilterInput&>(data) = input;
        // The parameter is cut to an int here and for the three-tap filters, so p has to fit an
        // int: converting 1e300 or NaN would be undefined. Rows with such values therefore go to
        // the gaussian alone.
        data.radius = int(p);
        return KLBoxBlurProcessing(guard, cancel).run(data);
    }
    case GaussianFilter:
    {
        KLGaussianBlurProcessing::BlurData data;
        static_cast<KLFilterInput&>(data) = input;
        // Stays a double, so fractions such as 0.5, NaN and 1e300 reach the gaussian as given.
        data.radius = p;
        return KLGaussianBlurProcessing(guard, cancel).run(data);
    }
    case SharpenFilter:
    {
        KLSharpenProcessing::SharpenData data;
        static_cast<KLFilterInput&>(data) = input;
        data.radius = int(p);
        return KLSharpenProcessing(guard, cancel).run(data);
    }
    case SmoothenFilter:
    {
        KLSmoothenProcessing::SmoothenData data;
        static_cast<KLFilterInput&>(data) = input;
        data.radius = int(p);
        return KLSmoothenProcessing(guard, cancel).run(data);
    }
    }
    // Reached only when kind matches no enumerator; the empty image then fails the comparison in
    // the calling test.
    return Image();
}

// The reference counterpart of RunFilter: the rule that gives one output pixel from its line. One
// rule serves both directions, so tests pass the same object for the row pass and the column pass.
LineRule RuleOfFilter(int kind, double p)
{
    switch (FilterKind(kind))
    {
    case BoxFilter:
        return FilterTest::BoxRule(int(p), false, false);
    case GaussianFilter:
        return FilterTest::GaussianRule(p);
    case SharpenFilter:
        return FilterTest::ThreeTapRule(int(p), true);
    case SmoothenFilter:
        return FilterTest::ThreeTapRule(int(p), false);
    }
    return {};
}

// The margin given to ReferenceSelectionFilter, in pixels around the selected area. For the
// gaussian it is three radii cut to an int, but at least 1: radius 2.5 gives int(7.5) = 7, radius
// 40 gives 120, and radius 0 gives 1 instead of 0.
int MarginOfFilter(int kind, double p)
{
    if (kind == BoxFilter)
        return int(p);
    // Sharpen and smoothen fall through to 1, since three taps reach one neighbour on either side.
    if (kind == GaussianFilter)
        return std::max(1, int(3 * p));
    return 1;
}

// Leaves the selection fields at their defaults, which makes the filter work on the whole image.
// Tests with a selection fill in selection, selectionRect and selectionOffset afterwards.
KLFilterInput WholeInput(const Grid& grid)
{
    KLFilterInput input;
    input.source = FilterTest::ToImage(grid);
    return input;
}

// A selection mask of size with alpha inside rect and 0 elsewhere.
Grid SelectionMask(const QSize& size, const QRect& rect, int alpha)
{
    // Starts with alpha 0 everywhere; the loop changes alpha alone, so the mask's colour is the
    // same inside and outside rect.
    Grid mask = FilterTest::Uniform(size.width(), size.height(), 0x00FFFFFFu);
    // QRect's bottom() and right() are the last row and column inside, hence the <=. The loop does
    // not clip, so rect must lie within size.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            mask.At(x, y).a = quint8(alpha);
    return mask;
}

// What the high pass keeps between runs, with the lock it takes for it. Passing the same object to
// two runs lets the second find the first one's result. The starting radius -1.0 is one that no
// test asks for, so a fresh cache matches no request.
struct HighPassCache
{
    QReadWriteLock lock;
    double radius = -1.0;
    Image image;
};

// What one run leaves to check: its image, the progress values in the order they were announced,
// and the maximum they count up to.
struct HighPassRun
{
    Image result;
    QVector<int> values;
    int maximum = 0;
};

// Runs the high pass once on the caller's cache, guard and cancel flag. The processing object
// lives for this call only, so whatever carries over to a later run does so through cache.
HighPassRun RunHighPass(const KLHighPassProcessing::HighPassData& data, HighPassCache& cache, QReadWriteLock& guard,
                        bool& cancel)
{
    KLHighPassProcessing processing(guard, cancel, cache.lock, cache.radius, cache.image);
    HighPassRun run;
    // Connected without a receiver object, so the lambda runs directly at the emission. No event
    // loop is needed, and the values are complete once run returns.
    QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged,
                     [&run](int value) { run.values.append(value); });
    run.result = processing.run(data);
    run.maximum = processing.GetMaximumRange();
    return run;
}
} // namespace

// Qt Test calls the private slots in the order declared here, apart from the special names. A slot
// ending in _data fills the table for the test of the same name, which then runs once for each
// row.
class TestFilters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void wholeImage_data();
    void wholeImage();
    void opaqueSelectionEqualsWholeInside_data();
    void opaqueSelectionEqualsWholeInside();
    void gaussianMatchesLineByLine_data();
    void gaussianMatchesLineByLine();
    void gaussianFirstArea_data();
    void gaussianFirstArea();
    void gaussianReducedStandIn_data();
    void gaussianReducedStandIn();
    void gaussianReducedSourceKept();
    void gaussianStandInAtViewReads_data();
    void gaussianStandInAtViewReads();
    void gaussianReducedFactor_data();
    void gaussianReducedFactor();
    void halfSelectionMixes_data();
    void halfSelectionMixes();
    void selectionOffTheImage_data();
    void selectionOffTheImage();
    void uniformImageUnchanged_data();
    void uniformImageUnchanged();
    void boxMeanTruncates();
    void zeroStrengthKeepsImage_data();
    void zeroStrengthKeepsImage();
    void sharpenStep();
    void onePixelWideGaussian();
    void parametersOutOfRange_data();
    void parametersOutOfRange();
    void boxRadiusBeyondTheImage_data();
    void boxRadiusBeyondTheImage();
    void threeTapStrengthBound();
    void highPassOutOfRange_data();
    void highPassOutOfRange();
    void highPassMidGrey();
    void highPassSecondRunUsesCache();
    void highPassSmallRadiusThroughSelection();
    void highPassPathsAgainstWriter_data();
    void highPassPathsAgainstWriter();
};

// Runs before each row of each test, so no tile state carries over from one row to the next.
void TestFilters::init()
{
    KLTileManager::InitInstance(true);
}

// Runs after each row. The test functions keep their images in local variables, so these are
// already destroyed when the instance is released.
void TestFilters::cleanup()
{
    KLTileManager::ReleaseInstance();
}

// Runs once, after the last row's cleanup, so the tile manager is already released when file I/O
// stops.
void TestFilters::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

// Also fills the tables of opaqueSelectionEqualsWholeInside, halfSelectionMixes and
// selectionOffTheImage, so a row added here runs in four tests. halfSelectionMixes demands a
// changed image, so a parameter that leaves the pixels alone does not belong here.
void TestFilters::wholeImage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("parameter");
    QTest::newRow("box 4") << int(BoxFilter) << 4.0;
    QTest::newRow("gaussian 2") << int(GaussianFilter) << 2.0;
    QTest::newRow("gaussian 0.5") << int(GaussianFilter) << 0.5;
    QTest::newRow("sharpen 60") << int(SharpenFilter) << 60.0;
    QTest::newRow("smoothen 200") << int(SmoothenFilter) << 200.0;
    // Lies past 382, where smoothen stops keeping a uniform image, and must still match the rule
    // pixel for pixel.
    QTest::newRow("smoothen 500, unclamped") << int(SmoothenFilter) << 500.0;
}

void TestFilters::wholeImage()
{
    QFETCH(int, kind);
    QFETCH(double, parameter);
    // With tiles of 128 pixels, 300 x 200 spans three by two tiles and ends inside the last ones
    // (300 = 2 * 128 + 44, 200 = 128 + 72), so the passes cross borders and meet part-filled
    // tiles.
    const Grid grid = FilterTest::MakeGrid(300, 200, 31);
    const LineRule rule = RuleOfFilter(kind, parameter);
    const QRect all(0, 0, 300, 200);
    // The inner call with true goes along the rows, the outer one with false down the columns. The
    // order matters: the grid between the passes holds whole byte values, so the first pass's
    // rounding goes into the second.
    const Grid expected =
        FilterTest::ReferenceLinePass(FilterTest::ReferenceLinePass(grid, all, true, rule), all, false, rule);
    QVERIFY(FilterTest::FromImage(RunFilter(kind, parameter, WholeInput(grid))) == expected);
}

void TestFilters::opaqueSelectionEqualsWholeInside_data()
{
    wholeImage_data();
}

// With an opaque selection the pixels of the area equal the whole-image
// filter's (the margin feeds the same neighbours); nothing outside changes.
void TestFilters::opaqueSelectionEqualsWholeInside()
{
    QFETCH(int, kind);
    QFETCH(double, parameter);
    const Grid grid = FilterTest::MakeGrid(300, 200, 32);
    // The expected pixels come from the filter itself, not from a reference. This test only shows
    // that a selection changes nothing inside the area; wholeImage checks the values.
    const Grid whole = FilterTest::FromImage(RunFilter(kind, parameter, WholeInput(grid)));
    KLFilterInput input = WholeInput(grid);
    const QRect selected(20, 10, 150, 140); // in selection coordinates
    input.selection = FilterTest::ToImage(SelectionMask(QSize(200, 160), selected, 255));
    // The rectangle is given in the mask's coordinates, and selectionOffset moves it onto the
    // image. The mask is larger than the rectangle on purpose, so mixing up the two coordinate
    // systems would shift the result.
    input.selectionRect = selected;
    input.selectionOffset = QPoint(100, 30); // area 120..269 x 40..179, across tile borders
    const Grid out = FilterTest::FromImage(RunFilter(kind, parameter, input));
    const QRect area = selected.translated(input.selectionOffset);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            QCOMPARE(out.At(x, y).argb, (area.contains(x, y) ? whole : grid).At(x, y).argb);
}

// Five radii, each with and without a selection, then three shapes where the kernel is far wider
// than the line it runs along. 301 x 259 leaves 45 columns and 3 rows in the last tiles.
void TestFilters::gaussianMatchesLineByLine_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("selected");
    // Sizes that end inside a tile and cross tile borders; random pixels of
    // every alpha.
    for (double radius : {0.0, 0.5, 1.0, 2.5, 40.0})
        for (bool selected : {false, true})
            QTest::addRow("radius %.1f%s", radius, selected ? ", half selection" : "")
                << radius << QSize(301, 259) << selected;
    // Along the rows there is a single pixel to read, so the wide kernel finds nothing but that
    // pixel repeated.
    QTest::newRow("radius 40, one column") << 40.0 << QSize(1, 200) << false;
    QTest::newRow("radius 40, one row") << 40.0 << QSize(200, 1) << false;
    QTest::newRow("radius 700, wider than the image") << 700.0 << QSize(131, 67) << false;
}

// The blur of the passes in tiles equals the kernel's sums taken pixel by
// pixel along each row and then each column.
void TestFilters::gaussianMatchesLineByLine()
{
    QFETCH(double, radius);
    QFETCH(QSize, size);
    QFETCH(bool, selected);
    const Grid grid = FilterTest::MakeGrid(size.width(), size.height(), 35);
    const LineRule rule = RuleOfFilter(GaussianFilter, radius);
    KLFilterInput input = WholeInput(grid);
    Grid expected;
    if (selected)
    {
        const QRect rect(0, 0, 170, 150);
        // Kept as a Grid because the reference needs the same mask the filter receives as an
        // image. Alpha 128 makes the result a mix of the source and the blur.
        const Grid mask = SelectionMask(rect.size(), rect, 128);
        input.selection = FilterTest::ToImage(mask);
        input.selectionRect = rect;
        input.selectionOffset = QPoint(120, 100); // past the right and bottom edges
        expected = FilterTest::ReferenceSelectionFilter(grid, mask, rect, input.selectionOffset,
                                                        MarginOfFilter(GaussianFilter, radius), rule, rule);
    }
    else
    {
        const QRect all(QPoint(0, 0), size);
        expected = FilterTest::ReferenceLinePass(FilterTest::ReferenceLinePass(grid, all, true, rule), all, false, rule);
    }
    QVERIFY(FilterTest::FromImage(RunFilter(GaussianFilter, radius, input)) == expected);
}

// The early column tells whether the callback is expected. It must stay away when the area covers
// the whole image, as the run's result is then the same thing, and when it misses the image.
void TestFilters::gaussianFirstArea_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("early");
    QTest::newRow("across tile borders") << 3.0 << QRect(120, 40, 150, 140) << true;
    QTest::newRow("wide kernel, at the edge") << 40.0 << QRect(0, 150, 60, 50) << true;
    // Clipped to the 300 x 200 image, this leaves columns 250..299 and rows 0..49.
    QTest::newRow("partly beyond the image") << 2.0 << QRect(250, -30, 100, 80) << true;
    QTest::newRow("the whole image") << 2.0 << QRect(-5, -5, 400, 300) << false;
    // Column 300 is the first one past the image, whose last column is 299, so nothing is left
    // after clipping.
    QTest::newRow("outside the image") << 2.0 << QRect(300, 0, 10, 10) << false;
}

// The area first: handed over once, before the whole run, with the whole
// run's pixels inside the area and the source's outside; the whole run's
// pixels are those of a run without an area.
void TestFilters::gaussianFirstArea()
{
    QFETCH(double, radius);
    QFETCH(QRect, area);
    QFETCH(bool, early);
    const Grid grid = FilterTest::MakeGrid(300, 200, 33);
    const Grid whole = FilterTest::FromImage(RunFilter(GaussianFilter, radius, WholeInput(grid)));
    QReadWriteLock guard;
    bool cancel = false;
    KLGaussianBlurProcessing processing(guard, cancel);
    QList<Grid> shown;
    // Has to be set before run. Each image is turned into a Grid inside the callback, so the later
    // comparison sees the pixels as they were at that moment, whatever the run does afterwards.
    processing.SetFirstArea(area, [&shown](const Image& image) { shown << FilterTest::FromImage(image); });
    KLGaussianBlurProcessing::BlurData data;
    static_cast<KLFilterInput&>(data) = WholeInput(grid);
    data.radius = radius;
    QVERIFY(FilterTest::FromImage(processing.run(data)) == whole);
    // Checked after the run, so it also catches a callback that comes a second time or comes where
    // none is due.
    QCOMPARE(shown.size(), early ? 1 : 0);
    if (!early)
        return;
    const QRect inside = area & QRect(0, 0, 300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            QCOMPARE(shown.first().At(x, y).argb, (inside.contains(x, y) ? whole : grid).At(x, y).argb);
}

// A picture with something for a wide blur to keep: a hard vertical edge
// between two gradients, and a bright square.
Grid EdgesGrid(int width, int height)
{
    Grid grid = FilterTest::Uniform(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // For 500 x 300 the square covers columns 101..165 and rows 76..149: the comparisons
            // leave out 500 / 5 = 100, 500 / 3 = 166, 75 and 150.
            const bool square = x > width / 5 && x < width / 3 && y > height / 4 && y < height / 2;
            // Runs from 0 in the top row to 254 in the last of 300 rows (299 * 255 / 300), so it
            // fits a byte and can be shifted into one colour channel.
            const quint32 ramp = quint32(y * 255 / height);
            // Left of the middle the red rises downwards over opaque pixels; on the right the
            // green falls and alpha is 0xC0. The vertical edge is thus a step in alpha too, not
            // only in colour.
            grid.At(x, y) = square ? KLRGBA32i(0xFFFFFFFFu)
                                   : KLRGBA32i(x < width / 2 ? 0xFF000000u | ramp << 16 | 0x20u
                                                             : 0xC0000000u | (255 - ramp) << 8 | 0xE0u);
        }
    return grid;
}

// The whole 128 x 128 tiles that hold the rectangle's pixels.
QRect TilesHolding(const QRect& rect)
{
    // For columns 140..339 and rows 70..189 this gives columns 128..383 and rows 0..255.
    // Coordinates must not be negative, since integer division rounds towards zero, so callers
    // clip to the image first. The result can reach past the image: a last column of 499 gives
    // 511.
    return QRect(QPoint(rect.left() / 128 * 128, rect.top() / 128 * 128),
                 QPoint(rect.right() / 128 * 128 + 127, rect.bottom() / 128 * 128 + 127));
}

void TestFilters::gaussianReducedStandIn_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("factor");
    QTest::addColumn<bool>("uniform");
    QTest::newRow("the whole image") << 20.0 << QRect(0, 0, 500, 300) << 4 << false;
    QTest::newRow("a part, exact part next") << 12.0 << QRect(140, 70, 200, 120) << 2 << false;
    // Clipped to 380..499 x 220..299, so the area touches the image's right and bottom edges,
    // where 500 is no multiple of the factor 3.
    QTest::newRow("a corner, odd blocks") << 16.0 << QRect(380, 220, 200, 200) << 3 << false;
    QTest::newRow("one colour stays that colour") << 20.0 << QRect(0, 0, 500, 300) << 5 << true;
}

// With a reduced factor a stand-in comes before everything else: near the
// exact blur inside the area (the very same for one colour), the source's
// pixels on the tiles away from it. The exact part (when the area is a part)
// and the run's result stay the exact computation.
void TestFilters::gaussianReducedStandIn()
{
    QFETCH(double, radius);
    QFETCH(QRect, area);
    QFETCH(int, factor);
    QFETCH(bool, uniform);
    const int width = 500;
    const int height = 300;
    // One half-transparent colour, or the picture with edges. With one colour any average equals
    // the colour, which is why that case can ask for a difference of exactly 0.
    const Grid grid = uniform ? FilterTest::Uniform(width, height, 0x80A06040u) : EdgesGrid(width, height);
    const Grid whole = FilterTest::FromImage(RunFilter(GaussianFilter, radius, WholeInput(grid)));
    QReadWriteLock guard;
    bool cancel = false;
    KLGaussianBlurProcessing processing(guard, cancel);
    QList<Grid> shown;
    processing.SetFirstArea(area, [&shown](const Image& image) { shown << FilterTest::FromImage(image); });
    processing.SetReducedFactor(factor);
    KLGaussianBlurProcessing::BlurData data;
    static_cast<KLFilterInput&>(data) = WholeInput(grid);
    data.radius = radius;
    QVERIFY(FilterTest::FromImage(processing.run(data)) == whole);
    const QRect inside = area & QRect(0, 0, width, height);
    QCOMPARE(shown.size(), inside == QRect(0, 0, width, height) ? 1 : 2);
    if (shown.size() == 2)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(shown[1].At(x, y).argb, (inside.contains(x, y) ? whole : grid).At(x, y).argb);
    const QRect tiles = TilesHolding(inside);
    const Grid& standIn = shown.first();
    int largest = 0;
    double total = 0.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (!tiles.contains(x, y))
            {
                QCOMPARE(standIn.At(x, y).argb, grid.At(x, y).argb);
                continue;
            }
            // Pixels that share a tile with the area but lie outside it are left unchecked here;
            // gaussianStandInAtViewReads compares them instead.
            if (!inside.contains(x, y))
                continue;
            const KLRGBA32i a = standIn.At(x, y);
            const KLRGBA32i b = whole.At(x, y);
            // The channels are bytes, but subtracting them gives an int, so a negative difference
            // survives until std::abs.
            for (const int difference : {a.b - b.b, a.g - b.g, a.r - b.r, a.a - b.a})
            {
                largest = std::max(largest, std::abs(difference));
                total += std::abs(difference);
            }
        }
    if (uniform)
        QCOMPARE(largest, 0);
    // Two limits work together: no channel may be off by more than 12, and the mean error per
    // channel must stay below 1.5. For the full 500 x 300 area that mean is total / 600000, so
    // total has to stay under 900000.
    QVERIFY2(largest <= 12, qPrintable(QString::number(largest)));
    QVERIFY2(total / (4.0 * inside.width() * inside.height()) < 1.5, qPrintable(QString::number(total)));
}

// The first image a gaussian blur of radius 20 over source announces, area
// first with a stand-in at factor 4, once configure has set the processing up
// further; empty when none came. The run's result goes to result.
Grid ReducedStandIn(const Image& source, const QRect& area,
                    const std::function<void(KLGaussianBlurProcessing&)>& configure, Grid* result = nullptr)
{
    QReadWriteLock guard;
    bool cancel = false;
    KLGaussianBlurProcessing processing(guard, cancel);
    QList<Grid> shown;
    processing.SetFirstArea(area, [&shown](const Image& image) { shown << FilterTest::FromImage(image); });
    processing.SetReducedFactor(4);
    // Comes after the area and the factor are set and before the run, so configure can add to
    // these settings or replace them.
    configure(processing);
    KLGaussianBlurProcessing::BlurData data;
    data.source = source;
    data.radius = 20.0;
    const Image blurred = processing.run(data);
    if (result)
        *result = FilterTest::FromImage(blurred);
    // Two empty grids could compare equal, so callers check that pixels is not empty before they
    // rely on a comparison.
    return shown.isEmpty() ? Grid() : shown.first();
}

// A kept reduced source gives the stand-in of a run without one: taken again
// over the same source (the run's blur must not write into the kept blocks),
// and read afresh for another source or another area.
void TestFilters::gaussianReducedSourceKept()
{
    const int width = 500;
    const int height = 300;
    const Grid edges = EdgesGrid(width, height);
    Grid inverted = edges;
    // Inverts red and blue and keeps green and alpha, so the second source has the same size and
    // shape but other pixels: a blue of 0x20 becomes 0xDF.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            inverted.At(x, y).argb ^= 0x00FF00FFu;
    // The pointer comes in by value and only this copy is moved into the processing. The caller's
    // kept still owns the same object and sees what the run stored in it. A nullptr gives the
    // baseline without a kept source.
    const auto standIn = [](const Image& source, const QRect& area,
                            std::shared_ptr<KLGaussianBlurProcessing::ReducedSource> kept) {
        return ReducedStandIn(source, area, [&kept](KLGaussianBlurProcessing& processing) {
            processing.SetReducedSource(std::move(kept));
        });
    };
    const QRect whole(0, 0, width, height);
    const QRect part(100, 60, 200, 120);
    const Image source = FilterTest::ToImage(edges);
    const Image other = FilterTest::ToImage(inverted);
    const Grid alone = standIn(source, whole, nullptr);
    // Without this check a run that announced nothing would give an empty grid, and the
    // comparisons with alone would prove nothing.
    QVERIFY(!alone.pixels.empty());
    auto kept = std::make_shared<KLGaussianBlurProcessing::ReducedSource>();
    QVERIFY(standIn(source, whole, kept) == alone);
    // The first run has filled the empty object, with the factor that ReducedStandIn sets.
    QCOMPARE(kept->factor, 4);
    // The copy shares its rows with kept->blocks and keeps them alive. New blocks could therefore
    // not land at the old address, which makes the pointer comparison below a real proof of reuse.
    const Image blocks = kept->blocks;
    QVERIFY(standIn(source, whole, kept) == alone);
    QVERIFY(kept->blocks.GetTileRow(0)->constData() == blocks.GetTileRow(0)->constData());
    // kept now holds the blocks of source, so this run has to notice the other image. The next
    // line then changes both the source and the area compared with what is kept.
    QVERIFY(standIn(other, whole, kept) == standIn(other, whole, nullptr));
    QVERIFY(standIn(source, part, kept) == standIn(source, part, nullptr));
}

// For each layer line from first up to end, the line a view that shows the
// document's `document` lines at scale (the layer's line 0 at the document's
// line origin) reads in its place: the last line it reads there at or before
// it, or the first it reads there; every line itself when it reads them all.
std::vector<int> StandingFor(int document, double scale, int origin, int first, int end)
{
    std::vector<int> reads;
    // The number of lines the view shows, rounded to the nearest: 500 lines at 0.27 give 135, and
    // 640 at 0.4 give 256. If it comes out as 0, the loop below does not run and nothing is
    // divided by it.
    const qint64 scaled = qint64(std::trunc(document * scale + 0.5));
    // At a scale of 1 or more nothing is collected, and the empty list later makes each line stand
    // for itself.
    for (qint64 i = 0; i < scaled && scale < 1.0; ++i)
    {
        const qint64 product = i * document;
        const int line = int(product / scaled) - origin;
        if (line >= first && line < end)
            reads.push_back(line);
    }
    std::vector<int> standing;
    for (int n = first; n < end; ++n)
    {
        // Also covers a view that reads no line between first and end.
        if (reads.empty())
        {
            standing.push_back(n);
            continue;
        }
        // Starting with the first read covers the lines before it. With 900 lines at 0.4, origin
        // 170 and first 128, the first line read is 130 (120 * 900 / 360 - 170), so 128 and 129
        // stand for 130. The reads are in ascending order, so the loop ends on the last one not
        // after n.
        int line = reads.front();
        for (const int read : reads)
            if (read <= n)
                line = read;
        standing.push_back(line);
    }
    return standing;
}

void TestFilters::gaussianStandInAtViewReads_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("document");
    QTest::addColumn<QPoint>("layerOffset");
    QTest::addColumn<double>("scale");
    QTest::newRow("fit to window") << QRect(0, 0, 500, 300) << QSize(500, 300) << QPoint() << 0.27;
    // The vertical offset -40 puts the layer's rows 0..39 above the canvas. The view's first row
    // reads layer row 40, and the rows above must repeat it.
    QTest::newRow("a part, layer moved, partly off the canvas")
        << QRect(140, 70, 200, 120) << QSize(900, 640) << QPoint(170, -40) << 0.4;
    // 450 of 500 columns are read, so about one in ten is skipped: column 9 is the first, and it
    // repeats column 8.
    QTest::newRow("most lines read") << QRect(0, 0, 500, 300) << QSize(500, 300) << QPoint() << 0.9;
    QTest::newRow("every line read") << QRect(0, 0, 500, 300) << QSize(500, 300) << QPoint() << 1.0;
}

// With the view's sampling the stand-in holds, at every pixel the view reads,
// the stand-in made without it, and every other pixel of the area's tiles
// repeats the pixel read in its place; tiles away from the area keep the
// source's pixels, and the run's result stays the exact blur.
void TestFilters::gaussianStandInAtViewReads()
{
    QFETCH(QRect, area);
    QFETCH(QSize, document);
    QFETCH(QPoint, layerOffset);
    QFETCH(double, scale);
    const int width = 500;
    const int height = 300;
    const Grid grid = EdgesGrid(width, height);
    const Grid exact = FilterTest::FromImage(RunFilter(GaussianFilter, 20.0, WholeInput(grid)));
    const Image source = FilterTest::ToImage(grid);
    Grid result;
    const Grid plain = ReducedStandIn(source, area, [](KLGaussianBlurProcessing&) {});
    const Grid viewed = ReducedStandIn(
        source, area,
        [&](KLGaussianBlurProcessing& processing) { processing.SetViewSampling(document, layerOffset, scale); },
        &result);
    QVERIFY(result == exact);
    QVERIFY(!plain.pixels.empty());
    QVERIFY(!viewed.pixels.empty());
    const QRect inside = area & QRect(0, 0, width, height);
    const QRect tiles = TilesHolding(inside);
    // Entry 0 belongs to the tiles' left column, so the lookup below subtracts tiles.left(). The
    // end is clipped to the image because the tiles may reach past it, as 511 does for a width of
    // 500.
    const std::vector<int> columns =
        StandingFor(document.width(), scale, layerOffset.x(), tiles.left(), std::min(tiles.right() + 1, width));
    const std::vector<int> rows =
        StandingFor(document.height(), scale, layerOffset.y(), tiles.top(), std::min(tiles.bottom() + 1, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (!tiles.contains(x, y))
                QCOMPARE(viewed.At(x, y).argb, grid.At(x, y).argb);
            else
                QCOMPARE(viewed.At(x, y).argb,
                         plain.At(columns[size_t(x - tiles.left())], rows[size_t(y - tiles.top())]).argb);
        }
}

// The expected factor depends on all three inputs. Radius 40 gives 2 for 1920 x 1080 at full scale
// but 1 for a 300 x 200 layer, and 4 for a large layer shown at 0.27.
void TestFilters::gaussianReducedFactor_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("factor");
    QTest::newRow("small radius at 100 %") << QSize(1920, 1080) << 5.0 << 1.0 << 1;
    QTest::newRow("wide radius at 100 %") << QSize(1920, 1080) << 40.0 << 1.0 << 2;
    QTest::newRow("wide radius, fit to window") << QSize(6000, 4000) << 40.0 << 0.27 << 4;
    QTest::newRow("small radius, fit to window") << QSize(6000, 4000) << 5.0 << 0.27 << 3;
    QTest::newRow("small layer") << QSize(300, 200) << 40.0 << 1.0 << 1;
    QTest::newRow("too narrow a blur for blocks") << QSize(20000, 20000) << 2.0 << 1.0 << 1;
    // A default QSize is -1 x -1, so this row also covers an area with no valid size.
    QTest::newRow("nothing shown") << QSize() << 40.0 << 0.27 << 1;
    // The factor stays bounded even for a radius of 1e9.
    QTest::newRow("huge radius") << QSize(6000, 4000) << 1e9 << 1.0 << 120;
}

void TestFilters::gaussianReducedFactor()
{
    QFETCH(QSize, area);
    QFETCH(double, radius);
    QFETCH(double, scale);
    QFETCH(int, factor);
    QCOMPARE(KLGaussianBlurProcessing::ReducedFactor(area, radius, scale), factor);
}

void TestFilters::halfSelectionMixes_data()
{
    wholeImage_data();
}

void TestFilters::halfSelectionMixes()
{
    QFETCH(int, kind);
    QFETCH(double, parameter);
    const Grid grid = FilterTest::MakeGrid(300, 200, 33);
    KLFilterInput input = WholeInput(grid);
    const QRect selected(0, 0, 100, 90);
    const Grid mask = SelectionMask(QSize(100, 90), selected, 128);
    input.selection = FilterTest::ToImage(mask);
    input.selectionRect = selected;
    // The area is 230..329 x 150..239, of which only columns 230..299 and rows 150..199 lie on the
    // image.
    input.selectionOffset = QPoint(230, 150); // partly outside the image
    const LineRule rule = RuleOfFilter(kind, parameter);
    const Grid expected = FilterTest::ReferenceSelectionFilter(grid, mask, selected, input.selectionOffset,
                                                               MarginOfFilter(kind, parameter), rule, rule);
    QVERIFY(FilterTest::FromImage(RunFilter(kind, parameter, input)) == expected);
    // Keeps the comparison above from passing when filter and reference both do nothing.
    QVERIFY(!(expected == grid));
}

void TestFilters::selectionOffTheImage_data()
{
    wholeImage_data();
}

void TestFilters::selectionOffTheImage()
{
    QFETCH(int, kind);
    QFETCH(double, parameter);
    const Grid grid = FilterTest::MakeGrid(300, 200, 34);
    KLFilterInput input = WholeInput(grid);
    input.selection = FilterTest::ToImage(SelectionMask(QSize(50, 50), QRect(0, 0, 50, 50), 255));
    input.selectionRect = QRect(0, 0, 50, 50);
    // Puts the area at columns -60..-11, wholly left of the image. The opaque mask then has no
    // pixel to act on, and the source must come back unchanged.
    input.selectionOffset = QPoint(-60, 40);
    QVERIFY(FilterTest::FromImage(RunFilter(kind, parameter, input)) == grid);
}

// Smoothen keeps a uniform image only within 0 .. 382: beyond that its
// weights leave the byte range.
void TestFilters::uniformImageUnchanged_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("parameter");
    QTest::newRow("box 4") << int(BoxFilter) << 4.0;
    QTest::newRow("gaussian 2") << int(GaussianFilter) << 2.0;
    QTest::newRow("gaussian 0.5") << int(GaussianFilter) << 0.5;
    QTest::newRow("sharpen 60") << int(SharpenFilter) << 60.0;
    QTest::newRow("smoothen 200") << int(SmoothenFilter) << 200.0;
    // The largest strength for which this holds; wholeImage covers 500.
    QTest::newRow("smoothen 382") << int(SmoothenFilter) << 382.0;
}

void TestFilters::uniformImageUnchanged()
{
    QFETCH(int, kind);
    QFETCH(double, parameter);
    // The four channels differ, so swapped ones would show. 140 x 130 passes the 128 pixel border
    // by a few pixels both ways, which brings in narrow last tiles.
    const Grid grid = FilterTest::Uniform(140, 130, 0xC8327D10u);
    QVERIFY(FilterTest::FromImage(RunFilter(kind, parameter, WholeInput(grid))) == grid);
}

void TestFilters::boxMeanTruncates()
{
    // One row of 0, 0, 2 with radius 1, so the window of the middle pixel is the whole row.
    // Rounding 2 / 3 to the nearest would give 1 in each channel instead of 0.
    Grid grid = FilterTest::Uniform(3, 1, 0u);
    grid.At(2, 0) = KLRGBA32i(0x02020202u);
    const Grid out = FilterTest::FromImage(RunFilter(BoxFilter, 1, WholeInput(grid)));
    QCOMPARE(out.At(1, 0).argb, 0u); // (0 + 0 + 2) / 3
}

// The gaussian is not listed; gaussianMatchesLineByLine has rows for its radius 0.
void TestFilters::zeroStrengthKeepsImage_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("box") << int(BoxFilter);
    QTest::newRow("sharpen") << int(SharpenFilter);
    QTest::newRow("smoothen") << int(SmoothenFilter);
}

void TestFilters::zeroStrengthKeepsImage()
{
    QFETCH(int, kind);
    const Grid grid = FilterTest::MakeGrid(150, 140, 35);
    QVERIFY(FilterTest::FromImage(RunFilter(kind, 0, WholeInput(grid))) == grid);
}

void TestFilters::sharpenStep()
{
    // The row is 0, 0, 200, 200 with all channels alike, so one byte stands for all four.
    // Sharpening lifts the bright side of the step from 200 to 201, while the dark side stays at
    // 0, the lowest a byte can hold. Columns 0 and 3 have a neighbour equal to themselves and keep
    // their values.
    Grid grid = FilterTest::Uniform(4, 1, 0u);
    grid.At(2, 0) = grid.At(3, 0) = KLRGBA32i(0xC8C8C8C8u);
    const Grid out = FilterTest::FromImage(RunFilter(SharpenFilter, 10, WholeInput(grid)));
    QCOMPARE(out.At(0, 0).argb, 0u);
    QCOMPARE(out.At(1, 0).argb, 0u);
    QCOMPARE(out.At(2, 0).argb, 0xC9C9C9C9u);
    QCOMPARE(out.At(3, 0).argb, 0xC8C8C8C8u);
}

void TestFilters::onePixelWideGaussian()
{
    const Grid grid = FilterTest::MakeGrid(1, 150, 36);
    // The reference uses the column pass alone. In a row of one pixel the blur has only that pixel
    // to average, so the filter's row pass must hand it back unchanged.
    const Grid expected =
        FilterTest::ReferenceLinePass(grid, QRect(0, 0, 1, 150), false, FilterTest::GaussianRule(3.0));
    QVERIFY(FilterTest::FromImage(RunFilter(GaussianFilter, 3.0, WholeInput(grid))) == expected);
}

void TestFilters::parametersOutOfRange_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("parameter");
    // True demands the source's pixels back. False only means that the pixels are not compared:
    // these rows check the size of the result and that the run completes.
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("box -1") << int(BoxFilter) << -1.0 << true;
    QTest::newRow("box INT_MAX") << int(BoxFilter) << double(INT_MAX) << false;
    QTest::newRow("gaussian NaN") << int(GaussianFilter) << std::numeric_limits<double>::quiet_NaN() << true;
    QTest::newRow("gaussian -3") << int(GaussianFilter) << -3.0 << true;
    QTest::newRow("gaussian 1e300") << int(GaussianFilter) << 1e300 << false;
    QTest::newRow("sharpen INT_MAX") << int(SharpenFilter) << double(INT_MAX) << false;
    QTest::newRow("sharpen -INT_MAX") << int(SharpenFilter) << double(-INT_MAX) << false;
    QTest::newRow("smoothen INT_MAX") << int(SmoothenFilter) << double(INT_MAX) << false;
    QTest::newRow("smoothen -INT_MAX") << int(SmoothenFilter) << double(-INT_MAX) << false;
}

// Stored records may hold any value: each gives a defined image of the
// source's size (a radius of 0 or less, or a sigma that is no number, keeps
// the image), and the sanitizers stay quiet.
void TestFilters::parametersOutOfRange()
{
    QFETCH(int, kind);
    QFETCH(double, parameter);
    QFETCH(bool, unchanged);
    const Grid grid = FilterTest::MakeGrid(9, 5, 37);
    KLFilterInput input = WholeInput(grid);
    const Image out = RunFilter(kind, parameter, input);
    QCOMPARE(out.GetSize(), QSize(9, 5));
    if (unchanged)
        QVERIFY(FilterTest::FromImage(out) == grid);
    // The same input is run again with a selection, so the odd value also goes through the code
    // that handles an area and its margin.
    input.selection = FilterTest::ToImage(SelectionMask(QSize(9, 5), QRect(2, 1, 4, 3), 255));
    input.selectionRect = QRect(2, 1, 4, 3);
    QCOMPARE(RunFilter(kind, parameter, input).GetSize(), QSize(9, 5));
}

// A window far wider than the image repeats the edge pixels over its whole
// width; such a radius costs no more than a small one.
void TestFilters::boxRadiusBeyondTheImage_data()
{
    // For 9 pixels in a row, radius 9 gives a window of 19. At column 0 it counts the first pixel
    // ten times, the next seven once each and the last one twice.
    QTest::addColumn<int>("radius");
    QTest::newRow("just wider") << 9;
    QTest::newRow("a thousand") << 1000;
    QTest::newRow("a hundred thousand") << 100000;
}

void TestFilters::boxRadiusBeyondTheImage()
{
    QFETCH(int, radius);
    const Grid grid = FilterTest::MakeGrid(9, 5, 43);
    const LineRule rule = FilterTest::BoxRule(radius, false, false);
    const QRect all(0, 0, 9, 5);
    const Grid expected =
        FilterTest::ReferenceLinePass(FilterTest::ReferenceLinePass(grid, all, true, rule), all, false, rule);
    QVERIFY(FilterTest::FromImage(RunFilter(BoxFilter, radius, WholeInput(grid))) == expected);
}

// Beyond +-1 000 000 the three-tap sums would overflow: a larger strength
// acts as the bound.
void TestFilters::threeTapStrengthBound()
{
    const Grid grid = FilterTest::MakeGrid(40, 30, 41);
    for (int kind : {int(SharpenFilter), int(SmoothenFilter)})
    {
        // Both signs are tried, since the bound has to hold at either end.
        for (int sign : {1, -1})
        {
            const Grid beyond = FilterTest::FromImage(RunFilter(kind, sign * double(INT_MAX), WholeInput(grid)));
            const Grid bound = FilterTest::FromImage(RunFilter(kind, sign * 1e6, WholeInput(grid)));
            QVERIFY(beyond == bound);
            // Strength 0 keeps the image, so without this check a filter that turned large
            // strengths into 0 would pass the comparison above.
            QVERIFY(!(beyond == grid));
        }
    }
}

void TestFilters::highPassOutOfRange_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("opacity");
    QTest::newRow("mode 7, opacity 1000") << 2.0 << 7 << 1000;
    QTest::newRow("opacity -50") << 2.0 << 1 << -50;
    QTest::newRow("radius NaN") << std::numeric_limits<double>::quiet_NaN() << 2 << 100;
    QTest::newRow("radius 1e300") << 1e300 << 3 << 100;
    QTest::newRow("radius -2") << -2.0 << 0 << 100;
}

// Stored records may hold any value: a defined image of the source's size,
// whole and through a selection, and the sanitizers stay quiet.
void TestFilters::highPassOutOfRange()
{
    QFETCH(double, radius);
    QFETCH(int, mode);
    QFETCH(int, opacity);
    QReadWriteLock guard;
    bool cancel = false;
    KLHighPassProcessing::HighPassData data;
    data.source = FilterTest::ToImage(FilterTest::MakeGrid(9, 5, 42));
    data.radius = radius;
    data.mode = mode;
    data.opacity = opacity;
    HighPassCache whole;
    QCOMPARE(RunHighPass(data, whole, guard, cancel).result.GetSize(), QSize(9, 5));
    data.selection = FilterTest::ToImage(SelectionMask(QSize(9, 5), QRect(2, 1, 4, 3), 255));
    data.selectionRect = QRect(2, 1, 4, 3);
    // A cache of its own: the whole-image run has already filled the other one for the same
    // radius, and the selection's run has to compute its own image.
    HighPassCache selected;
    QCOMPARE(RunHighPass(data, selected, guard, cancel).result.GetSize(), QSize(9, 5));
    // The cached image covers the selection's rectangle, not the whole source.
    QCOMPARE(selected.image.GetSize(), QSize(4, 3));
}

// An opaque uniform image: the detail is mid grey with the image's alpha,
// and composed normally at full opacity it replaces the image.
void TestFilters::highPassMidGrey()
{
    HighPassCache cache;
    QReadWriteLock guard;
    bool cancel = false;
    KLHighPassProcessing::HighPassData data;
    data.source = FilterTest::ToImage(FilterTest::Uniform(200, 150, 0xFF3070B0u));
    data.mode = 0;
    data.opacity = 100;
    data.radius = 2.0;
    const HighPassRun run = RunHighPass(data, cache, guard, cancel);
    // The source minus its equal blur is 0, and the offset of 128 turns that into 0x80 in each
    // colour channel.
    QVERIFY(FilterTest::FromImage(run.result) == FilterTest::Uniform(200, 150, 0xFF808080u));
    QVERIFY(FilterTest::FromImage(cache.image) == FilterTest::Uniform(200, 150, 0xFF808080u));
    QCOMPARE(cache.radius, 2.0);
    // Progress is counted in lines: height, width and height again make 500, and a hundredth of
    // that is added, so the maximum is 505. The last value announced must reach it, or a progress
    // bar would stop short.
    const int sum = 150 + 200 + 150;
    QCOMPARE(run.maximum, sum + sum / 100);
    QCOMPARE(run.values.last(), run.maximum);
}

void TestFilters::highPassSecondRunUsesCache()
{
    HighPassCache cache;
    QReadWriteLock guard;
    bool cancel = false;
    Grid grid = FilterTest::MakeGrid(300, 200, 38);
    for (KLRGBA32i& p : grid.pixels)
        p.a = 255;
    KLHighPassProcessing::HighPassData data;
    data.source = FilterTest::ToImage(grid);
    data.radius = 1.5;
    const HighPassRun first = RunHighPass(data, cache, guard, cancel);
    const HighPassRun second = RunHighPass(data, cache, guard, cancel);
    // With the detail taken from the cache there are no lines to count, and the progress shrinks
    // to two steps.
    QCOMPARE(second.maximum, 2);
    QCOMPARE(second.values, (QVector<int>{1, 2}));
    QVERIFY(FilterTest::FromImage(first.result) == FilterTest::FromImage(second.result));
    // A cached image that is not a blur shows that the second run did not blur.
    cache.image = FilterTest::ToImage(FilterTest::Uniform(300, 200, 0u));
    // Composed normally, a fully transparent detail leaves the source as it is. The radius is
    // still the cached 1.5, so a result equal to grid shows that the planted image was used; a new
    // blur would have put grey detail there.
    data.mode = 0;
    const HighPassRun third = RunHighPass(data, cache, guard, cancel);
    QVERIFY(FilterTest::FromImage(third.result) == grid);
}

// Radius 0.5: the row pass covers the area alone (margin int(0.5) = 0) while
// the kernel reaches one pixel.
void TestFilters::highPassSmallRadiusThroughSelection()
{
    HighPassCache cache;
    QReadWriteLock guard;
    bool cancel = false;
    Grid grid = FilterTest::MakeGrid(300, 200, 39);
    // With opaque pixels the detail is opaque too, so composing it at full opacity simply replaces
    // the pixel. That lets expected take the detail directly, with no blending in the reference.
    for (KLRGBA32i& p : grid.pixels)
        p.a = 255;
    KLHighPassProcessing::HighPassData data;
    data.source = FilterTest::ToImage(grid);
    data.radius = 0.5;
    data.mode = 0;
    const QRect selected(0, 0, 60, 40);
    data.selection = FilterTest::ToImage(SelectionMask(QSize(60, 40), selected, 255));
    data.selectionRect = selected;
    data.selectionOffset = QPoint(100, 110);
    // Columns 100..159 and rows 110..149, which cross the tile border at 128 in both directions.
    const QRect area = selected.translated(data.selectionOffset);
    const LineRule rule = FilterTest::GaussianRule(0.5);
    // Both passes get the bare area, with no margin rows added. Widening the row pass would give
    // the top and bottom rows of the area other neighbours in the column pass, and so other
    // results.
    const Grid blurred =
        FilterTest::ReferenceLinePass(FilterTest::ReferenceLinePass(grid, area, true, rule), area, false, rule);
    Grid expected = grid;
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        for (int x = area.left(); x <= area.right(); ++x)
        {
            KLRGBA32i d = blurred.At(x, y);
            // Rewrites d in place from the source pixel and the blurred one, around the middle
            // value 128. Hence d starts as the blurred pixel and is then stored as the expected
            // one.
            KLBlend::KLSubtractRGBSrcByDst(128)(grid.At(x, y), d);
            expected.At(x, y) = d;
        }
    }
    const HighPassRun run = RunHighPass(data, cache, guard, cancel);
    QVERIFY(FilterTest::FromImage(run.result) == expected);
    QCOMPARE(cache.image.GetSize(), QSize(60, 40));
    const int sum = 40 + 60 + 40;
    // 40 + 60 + 40 = 140 lines for the area, and a hundredth of that, cut to an int, is 1.
    QCOMPARE(run.maximum, sum + 1);
    QCOMPARE(run.values.last(), run.maximum);
}

// All eight combinations of the three flags, since the run takes its locks along different paths
// for each of them.
void TestFilters::highPassPathsAgainstWriter_data()
{
    QTest::addColumn<bool>("cached");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("cancelled");
    for (bool cached : {false, true})
        for (bool selection : {false, true})
            for (bool cancelled : {false, true})
                QTest::addRow("%s %s %s", cached ? "cached" : "computed", selection ? "selection" : "whole",
                              cancelled ? "cancelled" : "running")
                    << cached << selection << cancelled;
}

// A thread takes the guard for writing again and again while the run goes;
// the run ends (it never holds the guard twice or keeps it) and leaves it
// free. A cancelled run leaves the source and the cache as they were.
void TestFilters::highPassPathsAgainstWriter()
{
    QFETCH(bool, cached);
    QFETCH(bool, selection);
    QFETCH(bool, cancelled);
    HighPassCache cache;
    const Grid grid = FilterTest::MakeGrid(260, 140, 40);
    KLHighPassProcessing::HighPassData data;
    data.source = FilterTest::ToImage(grid);
    data.radius = 3.0;
    if (selection)
    {
        data.selection = FilterTest::ToImage(SelectionMask(QSize(100, 80), QRect(0, 0, 100, 80), 200));
        data.selectionRect = QRect(0, 0, 100, 80);
        data.selectionOffset = QPoint(90, 30);
    }
    if (cached)
    {
        cache.radius = 3.0;
        cache.image = FilterTest::ToImage(FilterTest::Uniform(100, 80, 0xFF808080u));
    }
    QReadWriteLock guard;
    // Set before the run starts and not changed later, so a cancelled row is cancelled from the
    // first check on.
    bool cancel = cancelled;
    QAtomicInt stop(0);
    QAtomicInt writes(0);
    // Takes and frees the write lock without a pause. If the run asked for the guard again while
    // still holding it, a writer waiting in between could block both for good.
    QThread* writer = QThread::create([&] {
        while (!stop.loadAcquire())
        {
            guard.lockForWrite();
            writes.fetchAndAddRelaxed(1);
            guard.unlock();
        }
    });
    writer->start();
    QTRY_VERIFY(writes.loadRelaxed() > 0); // the writer is in its loop
    Image result;
    // The run gets a thread of its own, so a deadlock shows up as a wait that times out instead of
    // hanging the whole test program.
    const std::unique_ptr<QThread> runner(QThread::create([&] {
        KLHighPassProcessing processing(guard, cancel, cache.lock, cache.radius, cache.image);
        result = processing.run(data);
    }));
    runner->start();
    // Gives the run up to 60 seconds; false means that it did not end in that time.
    const bool ended = runner->wait(60000);
    // The writer is stopped and joined before the checks below. A failing QVERIFY returns from the
    // function at once, and the writer uses local variables by reference.
    stop.storeRelease(1);
    writer->wait();
    delete writer;
    QVERIFY(ended);
    // Both threads are done, so the lock can only be refused if the run left it held. It is
    // released at once, as a locked QReadWriteLock must not be destroyed.
    QVERIFY(guard.tryLockForWrite());
    guard.unlock();
    QVERIFY(cache.lock.tryLockForWrite());
    cache.lock.unlock();
    if (cancelled)
    {
        // A cancelled run hands back the source's pixels rather than a half-finished image.
        QVERIFY(FilterTest::FromImage(result) == grid);
        // The cache keeps the radius it had: 3.0 if it was filled beforehand, otherwise the
        // starting -1.0.
        QCOMPARE(cache.radius, cached ? 3.0 : -1.0);
    }
    else
    {
        // Holds on both paths: the cached radius was already 3.0, and a computed run has to store
        // its own.
        QCOMPARE(cache.radius, 3.0);
        QVERIFY(!(FilterTest::FromImage(result) == grid));
    }
}

// The class with Q_OBJECT is declared in this source file, so the code moc generates has to be
// included after it, as the next line does; without it the test would not link.
VARNEX_TEST_MAIN(TestFilters)
#include "tst_filters.moc"
