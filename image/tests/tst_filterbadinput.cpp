/*
 * Runs six filters with out-of-range parameters, empty sources, selections far off the image and
 * cancellation, and checks that the runs stay bounded and report their progress as 1, 2, 3 and so
 * on. BadInputRun hides the differences between the filters: it puts one number into the field
 * under test, records the progress and reduces the outcome to a size, an offset, a grid and a
 * range. The tests then compare such outcomes with each other or with the source, so no expected
 * pixels are stored. The cancel flag is shared with the running filter, so once a run has begun it
 * is written under the guard.
 */
#include "FilterTestSupport.h"
#include "KLFilterProcessing.h"

#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <climits>
#include <cmath>
#include <limits>

namespace
{
using FilterTest::Grid;
using FilterTest::Image;

// One entry per parameter under test, not per filter: glow, vignette and refine selection have two
// each, and these pairs share a branch in BadInputRun.
enum BadInputKind
{
    NoiseAmount,
    GlowRadius,
    GlowOpacity,
    DropSize,
    InnerSize,
    VignetteRadius,
    VignetteAmount,
    RefineFeather,
    RefineShift
};

struct BadInputResult
{
    QSize size;
    QPoint offset;
    // Left empty above the limit in BadInputTake. Two large results then agree on the grid
    // whatever their pixels are, and the size, offset and progress have to tell them apart.
    Grid grid; // only when small enough to compare
    int maximum = 0;
    QVector<int> values;
};

BadInputResult BadInputTake(const Image& image, const QPoint& offset)
{
    BadInputResult result;
    result.size = image.GetSize();
    result.offset = offset;
    // The product is taken in 64 bits: 50000 x 50000 is 2500000000, which an int cannot hold.
    if (qint64(result.size.width()) * result.size.height() <= 1000000)
        result.grid = FilterTest::FromImage(image);
    return result;
}

// Guard and flag travel together because a filter is given both when it is built and must still
// notice a flag that is changed later, during the run.
struct BadInputFlags
{
    QReadWriteLock guard;
    bool cancel = false;
};

// Runs one filter with parameter value set on the field that kind names
// (the others at their defaults). cancelAt > 0 sets the cancel flag when the
// progress reaches it.
BadInputResult BadInputRun(int kind, double value, const KLFilterInput& input, BadInputFlags& flags,
                           int cancelAt = 0)
{
    // Progress is gathered here and not in the result, because each branch below overwrites the
    // whole result with what BadInputTake returns. The values and the maximum are put in at the
    // end.
    QVector<int> values;
    // The connection has no receiver object, so the slot runs directly in the thread that emits,
    // in the middle of the run. The references it captures stay valid because each filter object
    // is destroyed at the end of its own case, before the locals here.
    const auto watch = [&](KLAdjustmentProcessing& processing) {
        QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged, [&](int v) {
            values.append(v);
            // A full run reports its steps from 1 upwards, so the default of 0 matches none of
            // them and nothing is cancelled.
            if (v == cancelAt)
            {
                // This blocks inside the emitting thread, so it also demands that the run has let
                // go of the guard before it signals; a read lock still held there would hang the
                // test.
                QWriteLocker locker(&flags.guard);
                flags.cancel = true;
            }
        });
    };
    BadInputResult result;
    int maximum = 0;
    switch (BadInputKind(kind))
    {
    case NoiseAmount:
    {
        // New for each run, so nothing that one run leaves in them can reach the next.
        QReadWriteLock lock;
        Image uniform;
        Image gaussian;
        KLAddNoiseProcessing::AddNoiseData data;
        // Assigns the base part alone: source, selection and mask are taken over while the
        // filter's own parameters keep their defaults. The other branches do the same.
        static_cast<KLFilterInput&>(data) = input;
        data.amount = int(value);
        KLAddNoiseProcessing processing(flags.guard, flags.cancel, lock, uniform, gaussian);
        watch(processing);
        // Noise has to repeat for two runs to be compared pixel by pixel. The setting is static
        // and would outlast this filter object, so it is put back to -1 after the run.
        KLAddNoiseProcessing::SetTestRandomStart(7);
        result = BadInputTake(processing.run(data), QPoint());
        KLAddNoiseProcessing::SetTestRandomStart(-1);
        maximum = processing.GetMaximumRange();
        break;
    }
    case GlowRadius:
    case GlowOpacity:
    {
        KLDiffuseGlowProcessing::DiffuseGlowData data;
        static_cast<KLFilterInput&>(data) = input;
        (kind == GlowRadius ? data.radius : data.opacity) = int(value);
        KLDiffuseGlowProcessing processing(flags.guard, flags.cancel);
        watch(processing);
        result = BadInputTake(processing.run(data), QPoint());
        maximum = processing.GetMaximumRange();
        break;
    }
    case DropSize:
    {
        KLDropShadowProcessing::DropShadowData data;
        static_cast<KLFilterInput&>(data) = input;
        data.size = int(value);
        KLDropShadowProcessing processing(flags.guard, flags.cancel);
        watch(processing);
        const auto shadow = processing.run(data);
        result = BadInputTake(shadow.image, shadow.offset);
        maximum = processing.GetMaximumRange();
        break;
    }
    case InnerSize:
    {
        KLInnerShadowProcessing::InnerShadowData data;
        static_cast<KLFilterInput&>(data) = input;
        data.size = int(value);
        KLInnerShadowProcessing processing(flags.guard, flags.cancel);
        watch(processing);
        const auto shadow = processing.run(data);
        result = BadInputTake(shadow.innerMask, shadow.offset);
        // The result describes the inner mask, so the shadow image is checked on its own. A
        // mismatch is passed on as a size of -1 x -1, which badParameters rejects by its test for
        // a negative width.
        if (shadow.image.GetSize() != input.source.GetSize())
            result.size = QSize(-1, -1); // the shadow image always has the source's size
        maximum = processing.GetMaximumRange();
        break;
    }
    case VignetteRadius:
    case VignetteAmount:
    {
        KLVignetteProcessing::VignetteData data;
        static_cast<KLFilterInput&>(data) = input;
        (kind == VignetteRadius ? data.radius : data.amount) = int(value);
        KLVignetteProcessing processing(flags.guard, flags.cancel);
        watch(processing);
        result = BadInputTake(processing.run(data), QPoint());
        maximum = processing.GetMaximumRange();
        break;
    }
    case RefineFeather:
    case RefineShift:
    {
        VNRefineSelectionProcessing::RefineSelectionData data;
        static_cast<KLFilterInput&>(data) = input;
        // Sources without a selection get the whole image as the selected area, so that there is
        // something to refine. A rectangle set by the test is kept.
        if (!data.selectionRect.isValid())
            data.selectionRect = data.source.GetRect();
        data.canvasSize = QSize(400, 300);
        // A null offset is replaced as well, so the offset (0, 0) cannot be tested through this
        // function.
        if (data.selectionOffset.isNull())
            data.selectionOffset = QPoint(20, 10);
        // The feather stays a double, which lets NaN and 1e300 reach the filter as they are, while
        // the shift is converted to int. When the shift is under test the feather is set to 2.0
        // and not left at its default.
        data.feather = kind == RefineFeather ? value : 2.0;
        data.shiftEdge = kind == RefineShift ? int(value) : 0;
        VNRefineSelectionProcessing processing(flags.guard, flags.cancel);
        watch(processing);
        const auto refined = processing.run(data);
        result = BadInputTake(refined.image, refined.offset);
        maximum = processing.GetMaximumRange();
        break;
    }
    }
    result.maximum = maximum;
    result.values = values;
    return result;
}

// For callers that neither set the flag beforehand nor touch the guard. Each call starts with a
// clear flag, so an earlier cancelled run has no effect on it.
BadInputResult BadInputRun(int kind, double value, const KLFilterInput& input, int cancelAt = 0)
{
    BadInputFlags flags;
    return BadInputRun(kind, value, input, flags, cancelAt);
}

KLFilterInput BadInputSource(const Grid& grid)
{
    KLFilterInput input;
    input.source = FilterTest::ToImage(grid);
    input.maskType = true;
    return input;
}

// The progress of a run that was not cut short: 3 gives 1, 2, 3, and 0 gives an empty list, which
// is what a run without steps has to report.
QVector<int> BadInputSteps(int n)
{
    QVector<int> steps;
    for (int i = 1; i <= n; ++i)
        steps.append(i);
    return steps;
}

// A parameter that every filter runs with a few steps.
double BadInputTypical(int kind)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind that was added and not handled.
    switch (BadInputKind(kind))
    {
    case NoiseAmount:
    case GlowOpacity:
    case VignetteAmount:
        return 60;
    case GlowRadius:
    case VignetteRadius:
    case DropSize:
    case InnerSize:
        return 3;
    case RefineFeather:
        return 1.5;
    case RefineShift:
        return 2;
    }
    return 0;
}

// One row per filter. The opacity, amount and shift kinds are left out because they would run the
// same filters again.
void BadInputAddKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("add noise") << int(NoiseAmount);
    QTest::newRow("diffuse glow") << int(GlowRadius);
    QTest::newRow("drop shadow") << int(DropSize);
    QTest::newRow("inner shadow") << int(InnerSize);
    QTest::newRow("vignette") << int(VignetteRadius);
    QTest::newRow("refine selection") << int(RefineFeather);
}
} // namespace

class TestFilterBadInput : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row. The images of a row are locals of its
    // test function, so they are gone before the tile manager is released.
    void init() { KLTileManager::InitInstance(true); }
    void cleanup() { KLTileManager::ReleaseInstance(); }
    void cleanupTestCase() { KLFileIOManager::Stop(); }
    void progressAndCancel_data() { BadInputAddKinds(); }
    void progressAndCancel();
    void guardFreeWhileRunning_data() { BadInputAddKinds(); }
    void guardFreeWhileRunning();
    void badParameters_data();
    void badParameters();
    void emptySource_data() { BadInputAddKinds(); }
    void emptySource();
    void rectanglesOffTheImage_data() { BadInputAddKinds(); }
    void rectanglesOffTheImage();
};

void TestFilterBadInput::progressAndCancel()
{
    QFETCH(int, kind);
    const Grid grid = FilterTest::MakeGrid(300, 200, 111);
    const KLFilterInput input = BadInputSource(grid);
    const double p = BadInputTypical(kind);

    const BadInputResult full = BadInputRun(kind, p, input);
    // The last part of this test cancels at step 2, which proves something only if a full run goes
    // further.
    QVERIFY(full.maximum > 2);
    QCOMPARE(full.values, BadInputSteps(full.maximum));

    // Cancelled before run: the range is set and no step runs.
    BadInputFlags flags;
    flags.cancel = true;
    const BadInputResult before = BadInputRun(kind, p, input, flags);
    QCOMPARE(before.maximum, full.maximum);
    QVERIFY(before.values.isEmpty());

    // Cancelled at step 2: nothing after it.
    const BadInputResult cut = BadInputRun(kind, p, input, 2);
    // The cut run had flags of its own, since those used just before are still set to cancel.
    QCOMPARE(cut.values, BadInputSteps(2));
    // Compared after all three runs, so neither a full nor a cancelled one may write to the
    // source.
    QVERIFY(FilterTest::FromImage(input.source) == grid);
}

void TestFilterBadInput::guardFreeWhileRunning()
{
    QFETCH(int, kind);
    const KLFilterInput input = BadInputSource(FilterTest::MakeGrid(300, 200, 112));
    BadInputFlags flags;
    // Everything is captured by reference, so the thread must have ended before these locals go;
    // the wait below sees to that.
    QThread* thread = QThread::create([&] { BadInputRun(kind, BadInputTypical(kind), input, flags); });
    thread->start();
    int taken = 0;
    while (!thread->isFinished())
    {
        // The run never holds the guard across a step: a writer gets it
        // within the deadline every time.
        QVERIFY(flags.guard.tryLockForWrite(10000));
        flags.guard.unlock();
        ++taken;
    }
    QVERIFY(thread->wait(60000));
    delete thread;
    // Without this the test could pass although the guard was not once requested while the thread
    // was alive.
    QVERIFY(taken > 0);
    // No deadline here: the run is over, so a lock that it left behind shows at once.
    QVERIFY(flags.guard.tryLockForWrite());
    flags.guard.unlock();
}

void TestFilterBadInput::badParameters_data()
{
    // The bad value runs as the bounded one. Huge ones are cancelled after
    // a few steps: they only show that the run is bounded.
    QTest::addColumn<int>("kind");
    // One column type has to carry int limits, NaN and 1e300. A double holds INT_MAX and INT_MIN
    // exactly, so both survive the way back to int.
    QTest::addColumn<double>("bad");
    QTest::addColumn<double>("bounded");
    QTest::addColumn<int>("cancelAt");
    // In the bounded column NaN means that there is no value to compare with, and the row then
    // checks the width and the untouched source. In the bad column it is a real input.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("noise amount -5") << int(NoiseAmount) << -5.0 << 0.0 << 0;
    QTest::newRow("noise amount INT_MAX") << int(NoiseAmount) << double(INT_MAX) << 100.0 << 0;
    QTest::newRow("noise amount INT_MIN") << int(NoiseAmount) << double(INT_MIN) << 0.0 << 0;
    QTest::newRow("glow radius -1") << int(GlowRadius) << -1.0 << 0.0 << 0;
    QTest::newRow("glow radius INT_MIN") << int(GlowRadius) << double(INT_MIN) << 0.0 << 0;
    // Both runs stop at step 3, and their size, offset and range must still agree.
    QTest::newRow("glow radius INT_MAX") << int(GlowRadius) << double(INT_MAX) << 10000.0 << 3;
    QTest::newRow("glow opacity -5") << int(GlowOpacity) << -5.0 << 0.0 << 0;
    QTest::newRow("glow opacity INT_MAX") << int(GlowOpacity) << double(INT_MAX) << 100.0 << 0;
    QTest::newRow("drop size -1") << int(DropSize) << -1.0 << 0.0 << 0;
    QTest::newRow("drop size INT_MIN") << int(DropSize) << double(INT_MIN) << 0.0 << 0;
    QTest::newRow("drop size INT_MAX") << int(DropSize) << double(INT_MAX) << 10000.0 << 3;
    QTest::newRow("inner size -1") << int(InnerSize) << -1.0 << 0.0 << 0;
    QTest::newRow("inner size INT_MAX") << int(InnerSize) << double(INT_MAX) << 10000.0 << 3;
    // The smallest vignette radius is 1, where the glow radius and the shadow sizes go down to 0.
    QTest::newRow("vignette radius 0") << int(VignetteRadius) << 0.0 << 1.0 << 0;
    QTest::newRow("vignette radius -5") << int(VignetteRadius) << -5.0 << 1.0 << 0;
    QTest::newRow("vignette radius INT_MIN") << int(VignetteRadius) << double(INT_MIN) << 1.0 << 0;
    QTest::newRow("vignette amount INT_MIN") << int(VignetteAmount) << double(INT_MIN) << nan << 0;
    QTest::newRow("vignette amount INT_MAX") << int(VignetteAmount) << double(INT_MAX) << nan << 0;
    QTest::newRow("vignette amount -5") << int(VignetteAmount) << -5.0 << nan << 0;
    QTest::newRow("feather NaN") << int(RefineFeather) << nan << 0.0 << 0;
    QTest::newRow("feather -2") << int(RefineFeather) << -2.0 << 0.0 << 0;
    // 1e300 does not fit an int and converting it would be undefined, so the bound has to be
    // applied to the double.
    QTest::newRow("feather 1e300") << int(RefineFeather) << 1e300 << 10000.0 << 3;
    QTest::newRow("shift INT_MAX") << int(RefineShift) << double(INT_MAX) << 10000.0 << 3;
    // The bound is symmetric. INT_MIN has no positive counterpart in an int, so negating it before
    // bounding it would overflow.
    QTest::newRow("shift INT_MIN") << int(RefineShift) << double(INT_MIN) << -10000.0 << 3;
}

void TestFilterBadInput::badParameters()
{
    QFETCH(int, kind);
    QFETCH(double, bad);
    QFETCH(double, bounded);
    QFETCH(int, cancelAt);
    const Grid grid = FilterTest::MakeGrid(300, 200, 113);
    const KLFilterInput input = BadInputSource(grid);
    const BadInputResult result = BadInputRun(kind, bad, input, cancelAt);
    QVERIFY(result.size.width() >= 0);
    if (!std::isnan(bounded))
    {
        const BadInputResult expected = BadInputRun(kind, bounded, input, cancelAt);
        QCOMPARE(result.size, expected.size);
        QCOMPARE(result.offset, expected.offset);
        QVERIFY(result.grid == expected.grid);
        QCOMPARE(result.maximum, expected.maximum);
        QCOMPARE(result.values, expected.values);
    }
    QVERIFY(FilterTest::FromImage(input.source) == grid);
}

void TestFilterBadInput::emptySource()
{
    QFETCH(int, kind);
    const KLFilterInput input = BadInputSource(Grid());
    const BadInputResult result = BadInputRun(kind, BadInputTypical(kind), input);
    // Measured against the run's own maximum, so this holds for a filter that announces no steps
    // and for one that still has some.
    QCOMPARE(result.values, BadInputSteps(result.maximum));
    if (kind != DropSize && kind != InnerSize)
        QCOMPARE(result.size, QSize(0, 0));
}

void TestFilterBadInput::rectanglesOffTheImage()
{
    QFETCH(int, kind);
    const Grid grid = FilterTest::MakeGrid(300, 200, 114);
    // Every byte is at its maximum, so an unchanged result comes from where the selection lies and
    // not from what it contains.
    const Grid selection = FilterTest::Uniform(300, 200, 0xFFFFFFFFu);
    // Adding even the 10 of the rectangle's corner to INT_MAX overflows an int, so the two extreme
    // offsets test the arithmetic of the clipping. The offset of -5000 is the plain case, far off
    // an image 300 pixels wide.
    for (const QPoint& offset : {QPoint(INT_MAX, INT_MIN), QPoint(-5000, 0), QPoint(INT_MIN, INT_MAX)})
    {
        KLFilterInput input = BadInputSource(grid);
        input.selection = FilterTest::ToImage(selection);
        input.selectionRect = QRect(10, 10, 100, 100);
        input.selectionOffset = offset;
        input.mask = input.selection;
        input.maskOffset = offset;
        const BadInputResult result = BadInputRun(kind, BadInputTypical(kind), input);
        QCOMPARE(result.values, BadInputSteps(result.maximum));
        // What is left when the selection cannot be reached depends on the filter: noise, glow and
        // vignette give back the source pixels, refine selection has nothing to return, and the
        // shadows still produce an image.
        if (kind == NoiseAmount || kind == GlowRadius || kind == VignetteRadius)
            QVERIFY(result.grid == grid);
        if (kind == RefineFeather)
            QCOMPARE(result.size, QSize(0, 0));
        if (kind == DropSize || kind == InnerSize)
            QVERIFY(!result.grid.pixels.empty());
    }
}

VARNEX_TEST_MAIN(TestFilterBadInput)
#include "tst_filterbadinput.moc"
