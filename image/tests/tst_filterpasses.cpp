/*
 * Compares the filter passes pixel by pixel with slow reference rules. The passes are kernel
 * passes, sliding blur passes with several accumulators, and blends of two or three images. A
 * worker number links both sides: RuleOf gives the arithmetic for one pixel of a line and
 * RunWorker builds and steps the real pass, so the two switches have to use the same parameters.
 * The helpers for line passes ask for the step count first and then take one step more, to see how
 * the pass behaves at its end. The last test repeats some passes inside a busy thread pool.
 */
#include "FilterTestSupport.h"
#include "KLFilterProcessingPasses.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <vector>

namespace
{
using FilterTest::Grid;
using FilterTest::Image;
using FilterTest::Line;
using FilterTest::LineRule;

// The order matters: IsBlurWorker takes everything from PassRGBABox on as a blur pass. A new
// kernel worker belongs before it and a new blur worker after it.
enum PassWorker
{
    PassGaussian,
    PassGaussianAlpha,
    PassSharpen,
    PassSmoothen,
    PassDilate,
    PassErode,
    PassRGBABox,
    PassAlphaBox,
    PassAlphaInvert,
    PassAlphaColorize,
    PassPaddedAlpha,
    PassPaddedRGBA,
    PassWideBox
};

bool IsBlurWorker(int worker)
{
    // The two families differ in which rectangles they take for the whole image, and linePasses
    // uses this to choose what to expect.
    return worker >= PassRGBABox;
}

// Alpha of the window within |n| of x: the largest, outside ignored
// (n > 0), or the smallest, outside counting 0 (n < 0); colour of x.
LineRule ShiftRule(int n)
{
    return [n](const Line& line, int x) {
        const int reach = std::abs(n);
        KLRGBA32i out = line[size_t(x)];
        // Each start value gives way to the first real one: 0 for a maximum, 255 for a minimum.
        int alpha = n > 0 ? 0 : 255;
        for (int t = x - reach; t <= x + reach; ++t)
        {
            const bool outside = t < 0 || t >= int(line.size());
            // With n = 2 a single alpha of 200 at x = 5 on a clear line spreads to x = 3 to 7.
            if (n > 0 && !outside)
                alpha = std::max(alpha, int(line[size_t(t)].a));
            // With n = -2 the window at x = 1 covers -1 to 3. Position -1 is outside and counts as
            // 0, so an opaque line loses two pixels at each end.
            if (n < 0)
                alpha = std::min(alpha, outside ? 0 : int(line[size_t(t)].a));
        }
        out.a = quint8(alpha);
        return out;
    };
}

// Its own alpha is 0, so a pass that kept the alpha of the colour instead of putting in the
// blurred one would give clear pixels and fail.
const KLRGBA32i PassColour(0x00123456u);

LineRule RuleOf(int worker)
{
    switch (PassWorker(worker))
    {
    case PassGaussian:
        return FilterTest::GaussianRule(1.5);
    case PassGaussianAlpha:
        return FilterTest::GaussianRule(1.2, true);
    case PassSharpen:
        return FilterTest::ThreeTapRule(40, true);
    case PassSmoothen:
        return FilterTest::ThreeTapRule(100, false);
    case PassDilate:
        return ShiftRule(2);
    case PassErode:
        return ShiftRule(-2);
    case PassRGBABox:
        // The second argument is true for the padded workers and the third for those that blur
        // alpha alone; the cases below follow the same pattern.
        return FilterTest::BoxRule(3, false, false);
    case PassAlphaBox:
        return FilterTest::BoxRule(2, false, true);
    case PassAlphaInvert:
    {
        // The lambda takes its own copy of this rule, because the local is gone by the time the
        // returned rule is called.
        const LineRule box = FilterTest::BoxRule(2, false, true);
        return [box](const Line& line, int x) {
            KLRGBA32i p = box(line, x);
            // The inversion comes after the blur: a mean alpha of 153 becomes 102.
            p.a = quint8(255 - p.a);
            return p;
        };
    }
    case PassAlphaColorize:
    {
        const LineRule box = FilterTest::BoxRule(2, false, true);
        return [box](const Line& line, int x) {
            // The colour is fixed for the whole line, and the box rule supplies nothing but the
            // alpha.
            KLRGBA32i p = PassColour;
            p.a = box(line, x).a;
            return p;
        };
    }
    case PassPaddedAlpha:
        return FilterTest::BoxRule(3, true, true);
    case PassPaddedRGBA:
        return FilterTest::BoxRule(2, true, false);
    case PassWideBox:
        // The window is 2 * 250 + 1 = 501 pixels wide, more than the 300 or 200 pixels of a line
        // in linePasses, so it reaches past an end of the line at every pixel.
        return FilterTest::BoxRule(250, false, false);
    }
    return {};
}

template <class Pass>
int StepThrough(Pass& pass, int steps)
{
    // What Step returns is ignored here; RunBlurPass is the helper that checks it.
    for (int i = 0; i < steps; ++i)
        pass.Step();
    return steps;
}

// Builds the pass of the worker along rows or columns over rect, checks its
// StepCount against its steps, and runs it.
template <template <class> class RowPass, template <class> class ColumnPass, class Worker>
int RunLinePass(const Worker& worker, Image& image, const QRect& rect, bool rows)
{
    if (rows)
    {
        // StepCount is static and needs no pass object, so the count is fixed before the pass
        // exists and can be held against what the pass then does.
        const int steps = RowPass<Worker>::StepCount(&image, rect);
        RowPass<Worker> pass(worker, &image, rect);
        StepThrough(pass, steps + 1); // a step past the end does nothing
        return steps;
    }
    const int steps = ColumnPass<Worker>::StepCount(&image, rect);
    ColumnPass<Worker> pass(worker, &image, rect);
    StepThrough(pass, steps + 1);
    return steps;
}

template <template <class> class RowPass, template <class> class ColumnPass, class Accumulator>
int RunBlurPass(int r, const Accumulator& accumulator, Image& image, const QRect& rect, bool rows)
{
    const int steps = rows ? RowPass<Accumulator>::StepCount(&image, rect)
                           : ColumnPass<Accumulator>::StepCount(&image, rect);
    if (rows)
    {
        RowPass<Accumulator> pass(r, accumulator, &image, rect);
        // A blur pass answers false for each line it works on and true once nothing is left. With
        // 200 steps, calls 1 to 200 must say false and call 201 true; with 0 steps the very first
        // call must say true. An early or missing true gives -1, which no expected step count
        // equals.
        for (int i = 0; i < steps; ++i)
            if (pass.Step())
                return -1;
        return pass.Step() ? steps : -1;
    }
    ColumnPass<Accumulator> pass(r, accumulator, &image, rect);
    for (int i = 0; i < steps; ++i)
        if (pass.Step())
            return -1;
    return pass.Step() ? steps : -1;
}

// Runs the worker's pass; returns the steps taken (-1 when a blur pass's
// Step said otherwise).
int RunWorker(int worker, Image& image, const QRect& rect, bool rows)
{
    // The parameters repeat those in RuleOf. Changing one in a single place makes the comparison
    // with the reference fail.
    switch (PassWorker(worker))
    {
    case PassGaussian:
        return RunLinePass<KLKernelRowPass, KLKernelColumnPass>(KLGaussian1D(1.5), image, rect, rows);
    case PassGaussianAlpha:
        return RunLinePass<KLKernelRowPass, KLKernelColumnPass>(KLGaussianAlpha1D(1.2), image, rect, rows);
    case PassSharpen:
        return RunLinePass<KLKernelRowPass, KLKernelColumnPass>(KLSimpleSharpenKernel1D(40), image, rect, rows);
    case PassSmoothen:
        return RunLinePass<KLKernelRowPass, KLKernelColumnPass>(KLSimpleBoxKernel1D(100), image, rect, rows);
    case PassDilate:
        return RunLinePass<KLKernelRowPass, KLKernelColumnPass>(KLShiftEdge1D(2), image, rect, rows);
    case PassErode:
        return RunLinePass<KLKernelRowPass, KLKernelColumnPass>(KLShiftEdge1D(-2), image, rect, rows);
    case PassRGBABox:
        // The radius is given twice, to the pass and to the accumulator, and the two agree in each
        // of the blur cases.
        return RunBlurPass<KLBlurRowPass, KLBlurColumnPass>(3, KLRGBABlurAccumulator(3), image, rect, rows);
    case PassAlphaBox:
        return RunBlurPass<KLBlurRowPass, KLBlurColumnPass>(2, KLAlphaBlurAccumulator(2), image, rect, rows);
    case PassAlphaInvert:
        return RunBlurPass<KLBlurRowPass, KLBlurColumnPass>(2, KLAlphaBlurAccumulatorWithInvert(2), image, rect,
                                                            rows);
    case PassAlphaColorize:
        return RunBlurPass<KLBlurRowPass, KLBlurColumnPass>(
            2, KLAlphaBlurAccumulatorWithRGBColorize(2, PassColour), image, rect, rows);
    case PassPaddedAlpha:
        // The accumulator type is the one of the plain alpha box. The pass type alone decides how
        // positions beyond the line count.
        return RunBlurPass<KLPaddedBlurRowPass, KLPaddedBlurColumnPass>(3, KLAlphaBlurAccumulator(3), image, rect,
                                                                        rows);
    case PassPaddedRGBA:
        return RunBlurPass<KLPaddedBlurRowPass, KLPaddedBlurColumnPass>(2, KLRGBABlurAccumulator(2), image, rect,
                                                                        rows);
    case PassWideBox:
        return RunBlurPass<KLBlurRowPass, KLBlurColumnPass>(250, KLRGBABlurAccumulator(250), image, rect, rows);
    }
    return -1;
}

// The pixels of d from region (destination coordinates) through op with the
// source and mask pixels at the given distances.
template <class Op>
Grid ReferenceBlend(const Grid& s, const Grid& d, const Grid& m, const QRect& region, const QPoint& toSource,
                    const QPoint& toMask, const Op& op)
{
    // Starts as a copy of the destination, so pixels outside the region stay as they were. A
    // default QRect has its bottom above its top, so the loops do not run and the copy comes back
    // unchanged.
    Grid out = d;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            op(s.At(x + toSource.x(), y + toSource.y()), out.At(x, y), m.At(x + toMask.x(), y + toMask.y()));
    return out;
}

// The worker's pass over the whole of source along rows or columns, or with
// NoWorker a selection blend of source onto a picture of its own size through
// a mask of its own size.
constexpr int NoWorker = -1;

Grid PassResult(int worker, const Grid& source, bool rows)
{
    Image image = FilterTest::ToImage(source);
    if (worker != NoWorker)
    {
        // The null rectangle means the whole image to kernel and blur passes alike.
        RunWorker(worker, image, QRect(), rows);
        return FilterTest::FromImage(image);
    }
    // The fixed seeds give each call the same destination and mask, which lets results from
    // different threads be compared.
    Image destination = FilterTest::ToImage(FilterTest::MakeGrid(source.width, source.height, 31));
    const Image mask = FilterTest::ToImage(FilterTest::MakeGrid(source.width, source.height, 32));
    using Blender = KLBlend::KLSelectionBlender<KLRGBA32i, KLBlend::KLSourceOverBySelection<0>, KLRGBA32i>;
    const Blender blender{KLBlend::KLSourceOverBySelection<0>(200)};
    KLSelectionBlendRowPass<Blender> pass(blender, &image, &destination, &mask, QRect(), QRect(), QRect());
    // One step blends one row. The choice between rows and columns does not apply to a blend, so
    // that argument has no effect here.
    StepThrough(pass, source.height);
    return FilterTest::FromImage(destination);
}
} // namespace

class TestFilterPasses : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void linePasses_data();
    void linePasses();
    void longLinesInChunks_data();
    void longLinesInChunks();
    void onePixelImage();
    void zeroRadiusBlurKeepsImage();
    void paddedBorderOfOpaqueImage();
    void alphaKernelKeepsColour();
    void poolSizeDoesNotMatter();
    void blendRectangles_data();
    void blendRectangles();
    void twoImageBlendAndRowFace();
    void selectionBlenderRowFace();
    void overBySelectionOperators();
    void passesInsideFullPool_data();
    void passesInsideFullPool();
};

void TestFilterPasses::init()
{
    KLTileManager::InitInstance(true);
}

void TestFilterPasses::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestFilterPasses::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestFilterPasses::linePasses_data()
{
    QTest::addColumn<int>("worker");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QRect>("rect");

    // The image is 300 x 200. The "partly outside" rectangle keeps 50 x 50 of it, and "missing"
    // lies wholly beyond it. The "invalid" one has its right edge left of its left edge, so it is
    // invalid without being null, and that is the case where kernel and blur passes part ways.
    const struct
    {
        const char* name;
        QRect rect;
    } rects[] = {
        {"null", QRect()},
        {"inner", QRect(100, 90, 60, 70)},
        {"edge", QRect(0, 0, 140, 40)},
        {"partly outside", QRect(250, 150, 100, 100)},
        {"missing", QRect(400, 300, 10, 10)},
        {"invalid", QRect(QPoint(60, 60), QPoint(40, 40))},
    };
    const struct
    {
        const char* name;
        PassWorker worker;
    } workers[] = {
        {"gaussian", PassGaussian},     {"gaussian alpha", PassGaussianAlpha}, {"sharpen", PassSharpen},
        {"smoothen", PassSmoothen},     {"dilate", PassDilate},                {"erode", PassErode},
        {"rgba box", PassRGBABox},      {"alpha box", PassAlphaBox},           {"alpha invert", PassAlphaInvert},
        {"colorize", PassAlphaColorize}, {"padded alpha", PassPaddedAlpha},    {"padded rgba", PassPaddedRGBA},
        {"window beyond line", PassWideBox},
    };
    // Thirteen workers, six rectangles and two directions make 156 rows.
    for (const auto& w : workers)
        for (const auto& r : rects)
            for (bool rows : {true, false})
                QTest::addRow("%s %s %s", w.name, r.name, rows ? "rows" : "columns") << int(w.worker) << rows
                                                                                     << r.rect;
}

// A kernel pass takes only the null rectangle for the whole image, a blur
// pass any invalid one; pixels outside the rectangle are never written.
void TestFilterPasses::linePasses()
{
    QFETCH(int, worker);
    QFETCH(bool, rows);
    QFETCH(QRect, rect);
    const Grid source = FilterTest::MakeGrid(300, 200, 11);
    Image image = FilterTest::ToImage(source);
    // A copy taken before the pass writes to the image. It must still show the source afterwards,
    // so a pass may not write into pixels that another image still uses.
    const Image untouched = image;

    // Follows the passes themselves: for the "invalid" rectangle this is true for a blur worker
    // and false for a kernel worker, which gets the intersection below instead.
    const bool whole = IsBlurWorker(worker) ? !rect.isValid() : rect.isNull();
    const QRect used = whole ? QRect(0, 0, 300, 200) : rect & QRect(0, 0, 300, 200);
    const int steps = RunWorker(worker, image, rect, rows);
    // A step is one line, so rows count the height and columns the width. A blur pass whose Step
    // answered wrongly returns -1 and fails here too.
    QCOMPARE(steps, used.isEmpty() ? 0 : (rows ? used.height() : used.width()));
    const Grid expected = FilterTest::ReferenceLinePass(source, used, rows, RuleOf(worker));
    QVERIFY(FilterTest::FromImage(image) == expected);
    QVERIFY(FilterTest::FromImage(untouched) == source);
}

void TestFilterPasses::longLinesInChunks_data()
{
    QTest::addColumn<int>("worker");
    QTest::addColumn<bool>("rows");
    // A plain blur, a padded blur and a kernel pass, each along both directions.
    for (bool rows : {true, false})
    {
        QTest::addRow("rgba box %s", rows ? "rows" : "columns") << int(PassRGBABox) << rows;
        QTest::addRow("padded alpha %s", rows ? "rows" : "columns") << int(PassPaddedAlpha) << rows;
        QTest::addRow("gaussian %s", rows ? "rows" : "columns") << int(PassGaussian) << rows;
    }
}

// Lines of several chunks: each chunk of a blur line primes its own window
// and gives what one window sliding over the whole line gives.
void TestFilterPasses::longLinesInChunks()
{
    QFETCH(int, worker);
    QFETCH(bool, rows);
    // Three lines of 1700 pixels: few lines but long ones, so the length of a line matters and not
    // their number.
    const QSize size = rows ? QSize(1700, 3) : QSize(3, 1700);
    const Grid source = FilterTest::MakeGrid(size.width(), size.height(), 12);
    Image image = FilterTest::ToImage(source);
    // Leaves 100 pixels free at each end of the lines, so the work neither begins nor ends at the
    // border of the image, and writes beyond the rectangle would show.
    const QRect rect = rows ? QRect(100, 0, 1500, 3) : QRect(0, 100, 3, 1500);
    QCOMPARE(RunWorker(worker, image, rect, rows), 3);
    QVERIFY(FilterTest::FromImage(image) == FilterTest::ReferenceLinePass(source, rect, rows, RuleOf(worker)));
}

void TestFilterPasses::onePixelImage()
{
    const Grid source = FilterTest::MakeGrid(1, 1, 3);
    // These workers leave out what lies beyond the image, so a lone pixel keeps its value. Erode
    // and the padded blurs count the outside as 0 and would change it, so they are not in this
    // list.
    for (int worker : {int(PassGaussian), int(PassSharpen), int(PassSmoothen), int(PassRGBABox)})
    {
        Image image = FilterTest::ToImage(source);
        QCOMPARE(RunWorker(worker, image, QRect(), true), 1);
        QCOMPARE(RunWorker(worker, image, QRect(), false), 1);
        QCOMPARE(FilterTest::FromImage(image).pixels, source.pixels);
    }
}

void TestFilterPasses::zeroRadiusBlurKeepsImage()
{
    const Grid source = FilterTest::MakeGrid(130, 70, 5);
    Image image = FilterTest::ToImage(source);
    // With radius 0 the window is one pixel wide and the mean is the pixel itself, so even
    // rounding may not alter a value.
    RunBlurPass<KLBlurRowPass, KLBlurColumnPass>(0, KLRGBABlurAccumulator(0), image, QRect(), true);
    RunBlurPass<KLBlurRowPass, KLBlurColumnPass>(0, KLRGBABlurAccumulator(0), image, QRect(), false);
    QVERIFY(FilterTest::FromImage(image) == source);
}

void TestFilterPasses::paddedBorderOfOpaqueImage()
{
    Image image = FilterTest::ToImage(FilterTest::Uniform(20, 10, 0xFF000000u));
    RunBlurPass<KLPaddedBlurRowPass, KLPaddedBlurColumnPass>(2, KLAlphaBlurAccumulator(2), image, QRect(), true);
    const Grid out = FilterTest::FromImage(image);
    // The window of radius 2 has 5 pixels, and those beyond the line count as 0. At x = 0 three
    // are inside, 255 * 3 / 5 = 153; at x = 1 four are, 255 * 4 / 5 = 204; at x = 10 all five are.
    // The right end mirrors the left.
    QCOMPARE(int(out.At(0, 5).a), 153);
    QCOMPARE(int(out.At(1, 5).a), 204);
    QCOMPARE(int(out.At(10, 5).a), 255);
    QCOMPARE(int(out.At(19, 5).a), 153);
}

void TestFilterPasses::alphaKernelKeepsColour()
{
    Grid source = FilterTest::MakeGrid(200, 150, 9);
    // Equal alpha everywhere has 77 as its weighted mean, near the borders too if the weights are
    // scaled to what lies inside. The colours still differ from pixel to pixel, so a pass that
    // blurred them as well would be noticed.
    for (KLRGBA32i& p : source.pixels)
        p.a = 77;
    Image image = FilterTest::ToImage(source);
    RunWorker(PassGaussianAlpha, image, QRect(), true);
    RunWorker(PassGaussianAlpha, image, QRect(), false);
    QVERIFY(FilterTest::FromImage(image) == source);
}

void TestFilterPasses::poolSizeDoesNotMatter()
{
    const Grid source = FilterTest::MakeGrid(300, 200, 21);
    QThreadPool* pool = QThreadPool::globalInstance();
    // The pool is shared by the whole process, so its size is saved here. It is put back before
    // the comparisons, because a failed QVERIFY leaves the function at once.
    const int before = pool->maxThreadCount();
    Grid results[2];
    const int counts[2] = {1, 8};
    for (int k = 0; k < 2; ++k)
    {
        pool->setMaxThreadCount(counts[k]);
        Image image = FilterTest::ToImage(source);
        // Gaussian along rows, then sharpen along columns, so both directions run with one thread
        // and with eight.
        RunWorker(PassGaussian, image, QRect(), true);
        RunWorker(PassSharpen, image, QRect(), false);
        results[k] = FilterTest::FromImage(image);
    }
    pool->setMaxThreadCount(before);
    QVERIFY(results[0] == results[1]);
    // Equal results would mean little if neither pass had changed anything.
    QVERIFY(!(results[0] == source));
}

void TestFilterPasses::blendRectangles_data()
{
    QTest::addColumn<QRect>("sourceRect");
    QTest::addColumn<QRect>("destinationRect");
    QTest::addColumn<QRect>("maskRect");
    QTest::addColumn<QRect>("region"); // in the destination
    QTest::addColumn<QPoint>("toSource");
    QTest::addColumn<QPoint>("toMask");

    // Source and destination 300 x 200, mask 150 x 100.
    QTest::newRow("all null: the mask's size") << QRect() << QRect() << QRect() << QRect(0, 0, 150, 100)
                                               << QPoint(0, 0) << QPoint(0, 0);
    // The smallest of the three sizes wins, here the 60 x 30 of the mask. The distances are the
    // differences of the corners: (10 - 100, 20 - 40) = (-90, -20) to the source and (5 - 100, 5 -
    // 40) = (-95, -35) to the mask.
    QTest::newRow("mask smaller") << QRect(10, 20, 200, 150) << QRect(100, 40, 200, 150) << QRect(5, 5, 60, 30)
                                  << QRect(100, 40, 60, 30) << QPoint(-90, -20) << QPoint(-95, -35);
    // Of the source rectangle, 300 - 250 = 50 columns and 200 - 180 = 20 rows exist, and the other
    // two shrink to match.
    QTest::newRow("source partly outside")
        << QRect(250, 180, 100, 100) << QRect(0, 0, 100, 100) << QRect(10, 10, 100, 80) << QRect(0, 0, 50, 20)
        << QPoint(250, 180) << QPoint(10, 10);
    // From (280, 190) the destination has 20 columns and 10 rows left.
    QTest::newRow("destination partly outside")
        << QRect(0, 0, 50, 50) << QRect(280, 190, 50, 50) << QRect(0, 0, 50, 50) << QRect(280, 190, 20, 10)
        << QPoint(-280, -190) << QPoint(-280, -190);
    // The mask begins at (-5, -10), so 5 columns and 10 rows are cut from the top left of all
    // three rectangles. The destination then starts at (125, 140) instead of (120, 130), and its
    // column 125 reads source column 25 and mask column 0. Moving just the mask's corner would
    // shift the mask against the picture.
    QTest::newRow("mask partly outside") << QRect(20, 30, 50, 50) << QRect(120, 130, 50, 50)
                                         << QRect(-5, -10, 50, 50) << QRect(125, 140, 45, 40) << QPoint(-100, -100)
                                         << QPoint(-125, -140);
    // The source rectangle lies beyond the right border, so nothing is blended and the step count
    // is 0.
    QTest::newRow("missing") << QRect(400, 0, 10, 10) << QRect() << QRect() << QRect() << QPoint() << QPoint();
}

// Only the part that lies inside all three images is blended, aligned as
// before the clipping; nothing else of the destination changes.
void TestFilterPasses::blendRectangles()
{
    QFETCH(QRect, sourceRect);
    QFETCH(QRect, destinationRect);
    QFETCH(QRect, maskRect);
    QFETCH(QRect, region);
    QFETCH(QPoint, toSource);
    QFETCH(QPoint, toMask);

    const Grid s = FilterTest::MakeGrid(300, 200, 1);
    const Grid d = FilterTest::MakeGrid(300, 200, 2);
    const Grid m = FilterTest::MakeGrid(150, 100, 3);
    const Image sourceImage = FilterTest::ToImage(s);
    Image destination = FilterTest::ToImage(d);
    const Image mask = FilterTest::ToImage(m);

    using Blender = KLBlend::KLSelectionBlender<KLRGBA32i, KLBlend::KLSourceOverBySelection<0>, KLRGBA32i>;
    const Blender blender{KLBlend::KLSourceOverBySelection<0>(200)};
    // Takes the same rectangles as the pass below, so the count and the pass have to clip them
    // alike.
    const int steps = KLSelectionBlendRowPass<Blender>::StepCount(&sourceImage, &destination, &mask, sourceRect,
                                                                  destinationRect, maskRect);
    QCOMPARE(steps, region.height() < 0 ? 0 : region.height());
    KLSelectionBlendRowPass<Blender> pass(blender, &sourceImage, &destination, &mask, sourceRect, destinationRect,
                                          maskRect);
    StepThrough(pass, steps + 1);

    // The reference applies the very operator that the pass uses, so this test judges the geometry
    // alone. The arithmetic of the operator is checked in overBySelectionOperators.
    const KLBlend::KLSourceOverBySelection<0> op(200);
    const Grid expected = ReferenceBlend(s, d, m, region, toSource, toMask, op);
    QVERIFY(FilterTest::FromImage(destination) == expected);
}

void TestFilterPasses::twoImageBlendAndRowFace()
{
    const Grid s = FilterTest::MakeGrid(300, 200, 4);
    const Grid d = FilterTest::MakeGrid(300, 200, 5);
    const Image sourceImage = FilterTest::ToImage(s);
    const QRect sourceRect(200, 100, 150, 150);
    const QRect destinationRect(10, 20, 150, 150);
    const KLBlend::KLSubtractRGBSrcByDst subtract(128);
    // ReferenceBlend hands every operator a mask pixel. A blend of two images has none, so this
    // wrapper drops it, and the destination grid fills the mask's place in the call below.
    const auto op = [&subtract](const KLRGBA32i& a, KLRGBA32i& b, const KLRGBA32i&) { subtract(a, b); };
    // The source rectangle starts at (200, 100) and keeps 100 x 100 inside the image. The distance
    // to the source is (200 - 10, 100 - 20) = (190, 80).
    const Grid expected = ReferenceBlend(s, d, d, QRect(10, 20, 100, 100), QPoint(190, 80), QPoint(), op);

    using Blender = KLBlend::KLBlender<KLRGBA32i, KLBlend::KLSubtractRGBSrcByDst>;
    Image byPass = FilterTest::ToImage(d);
    const int steps = KLBlendRowPass<Blender>::StepCount(&sourceImage, &byPass, sourceRect, destinationRect);
    QCOMPARE(steps, 100);
    KLBlendRowPass<Blender> pass(Blender(subtract), &sourceImage, &byPass, sourceRect, destinationRect);
    StepThrough(pass, steps + 1);
    QVERIFY(FilterTest::FromImage(byPass) == expected);

    Image byRows = FilterTest::ToImage(d);
    // The same blend without a pass object: the blender holds the images and rectangles itself and
    // is stepped row by row. Both ways must give the same picture.
    Blender rowFace(&sourceImage, &byRows, sourceRect, destinationRect, subtract);
    QCOMPARE(rowFace.GetRowCount(), 100);
    // The loop goes one round past the last row, and that extra step must change nothing.
    for (int i = 0; i <= rowFace.GetRowCount(); ++i)
        rowFace.Step();
    QVERIFY(FilterTest::FromImage(byRows) == expected);
}

// The row face of the selection blender over a selection mask: alpha 255
// takes the source, 0 keeps the destination, 128 mixes by m / 255.
void TestFilterPasses::selectionBlenderRowFace()
{
    const Grid s = FilterTest::MakeGrid(200, 100, 6);
    const Grid d = FilterTest::MakeGrid(200, 100, 7);
    Grid m = FilterTest::Uniform(100, 60, 0u);
    // The alpha changes from column to column and is the same in each row, so a mask that was
    // shifted sideways would show.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            m.At(x, y).a = quint8(x < 30 ? 255 : (x < 60 ? 128 : 0));
    const Image sourceImage = FilterTest::ToImage(s);
    Image destination = FilterTest::ToImage(d);
    const Image mask = FilterTest::ToImage(m);
    const QRect area(150, 50, 100, 60); // partly outside: 50 x 50 remain
    // The null rectangle at the end takes the mask from its own top left corner, so destination
    // pixel (150, 50) meets mask pixel (0, 0).
    KLBlend::KLSelectionBlender<KLRGBA32i, KLBlend::KLSourceBySelection, KLRGBA32i> blender(
        &sourceImage, &destination, &mask, area, area, QRect());
    QCOMPARE(blender.GetRowCount(), 50);
    for (int i = 0; i < 50; ++i)
        blender.Step();
    const Grid out = FilterTest::FromImage(destination);
    for (int y = 0; y < 100; ++y)
    {
        for (int x = 0; x < 200; ++x)
        {
            const bool inside = x >= 150 && y >= 50;
            const KLRGBA32i want =
                inside ? FilterTest::SelectionMix(s.At(x, y), d.At(x, y), m.At(x - 150, y - 50).a) : d.At(x, y);
            QCOMPARE(out.At(x, y).argb, want.argb);
        }
    }
    // Column 160 reads mask column 10, where alpha is 255, so the source must arrive there bit for
    // bit. This is checked without SelectionMix, which the loop above relies on.
    QCOMPARE(out.At(160, 60).argb, s.At(160, 60).argb);
}

// The over operators through a selection: the plain operator on a copy of
// the destination, laid on by the selection value.
void TestFilterPasses::overBySelectionOperators()
{
    const Grid s = FilterTest::MakeGrid(64, 4, 13);
    const Grid d = FilterTest::MakeGrid(64, 4, 14);
    const Grid m = FilterTest::MakeGrid(64, 4, 15);
    for (size_t i = 0; i < s.pixels.size(); ++i)
    {
        const KLRGBA32i& mask = m.pixels[i];
        // Takes any pair of operators. The plain one composes on a copy of the destination, and
        // the mask's alpha then mixes that copy with the old destination; the selection operator
        // has to reach the same pixel in one go.
        const auto check = [&](const auto& bySelection, const auto& plain) {
            KLRGBA32i composed = d.pixels[i];
            plain(s.pixels[i], composed);
            KLRGBA32i got = d.pixels[i];
            bySelection(s.pixels[i], got, mask);
            return got.argb == FilterTest::SelectionMix(composed, d.pixels[i], mask.a).argb;
        };
        // Both operators of a pair get the same template argument and the same number, so the
        // selection is the one thing in which they differ.
        QVERIFY(check(KLBlend::KLSourceOverBySelection<0>(180), KLBlend::KLSourceOver<0>(180)));
        QVERIFY(check(KLBlend::KLSourceOverBySelection<1>(256), KLBlend::KLSourceOver<1>(256)));
        QVERIFY(check(KLBlend::KLDestinationOverBySelection<0>(99), KLBlend::KLDestinationOver<0>(99)));
    }
    KLRGBA32i d0 = d.pixels[0];
    // A mask pixel of 0 must keep the destination exactly, with no loss from rounding.
    KLBlend::KLSourceOverBySelection<1>(256)(s.pixels[0], d0, KLRGBA32i(0u));
    QCOMPARE(d0.argb, d.pixels[0].argb);
}

void TestFilterPasses::passesInsideFullPool_data()
{
    QTest::addColumn<int>("worker");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("rows");

    // The shapes differ so that the work is divided in different ways: many rows to blend, groups
    // of lines, the pixels within a few long lines, and columns.
    QTest::newRow("blend bands") << NoWorker << QSize(300, 300) << true;
    QTest::newRow("line groups") << int(PassGaussian) << QSize(300, 200) << true;
    QTest::newRow("pixels of few long lines") << int(PassSharpen) << QSize(1700, 3) << true;
    QTest::newRow("blur columns") << int(PassRGBABox) << QSize(200, 300) << false;
}

// Every thread of the global pool runs a pass that shares its own work out
// over the pool, and more such runs wait in its queue: the passes find no
// free thread and must finish without one.
void TestFilterPasses::passesInsideFullPool()
{
    QFETCH(int, worker);
    QFETCH(QSize, size);
    QFETCH(bool, rows);

    const Grid source = FilterTest::MakeGrid(size.width(), size.height(), 30);
    // Computed before the pool is loaded, as the yardstick for the runs inside it.
    const Grid expected = PassResult(worker, source, rows);
    QVERIFY(!(expected == source));
    // Twice as many runs as the pool has threads: with 8 threads there are 16 runs, so half of
    // them can keep every thread busy while the rest queue.
    const int runs = 2 * QThreadPool::globalInstance()->maxThreadCount();
    std::vector<QFuture<Grid>> results;
    for (int k = 0; k < runs; ++k)
        results.push_back(QtConcurrent::run([worker, source, rows] { return PassResult(worker, source, rows); }));
    // Asking for a result blocks until that run is done, so a pass that waited for a free pool
    // thread would show as a hang here and not as a wrong pixel.
    for (QFuture<Grid>& result : results)
        QVERIFY(result.result() == expected);
}

VARNEX_TEST_MAIN(TestFilterPasses)
#include "tst_filterpasses.moc"
