// The filter engine's runs over a 6000 x 4000 layer against their bare
// kernels or accumulators over the same pixels in one contiguous buffer
// (rows then columns, lines spread over the same global pool), in the same
// benchmark: gaussian blur sigma 5 and 20, box blur r 5 and 50, sharpen 10,
// and an uncached high pass of radius 10 (its bare form adds the subtraction
// and one BlendOn). The counters give both wall times and ours over bare.
// A last benchmark sets the cancel flag of a running gaussian blur and
// measures the time until run returns, against the time of one line.
#include "BenchSupport.h"
#include "KLBlendFunctors.h"
#include "KLBlendModes.h"
#include "KLBlurAccumulators.h"
#include "KLCompositing.h"
#include "KLFilterProcessing.h"
#include "KLImage"
#include "KLKernels1D.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QCoreApplication>
#include <QtCore/QRect>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using Line = std::vector<KLRGBA32i>;

constexpr int Width = 6000;
constexpr int Height = 4000;
// BestOf runs its body this many times and keeps the fastest. With two runs, a cost paid only in
// the first one, such as building Pictures() on first use, drops out of the result.
constexpr int Runs = 2;

// Holds the same pixels twice, row after row in one buffer for the bare runs and in tiles for the
// engine, so that both sides work on equal input.
struct FilterPictures
{
    FilterPictures() : pixels(size_t(Width) * Height)
    {
        // The fixed seed gives the same noise in every program run.
        std::mt19937 random(7);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
            {
                // Grey blocks of 23 x 17 pixels whose level wraps at 256: at x = 46, y = 34 the
                // level is 2 + 2 = 4, and the multiplication spreads it to 0x00040404.
                const quint32 base = quint32((x / 23 + y / 17) & 0xFF) * 0x00010101u;
                // The mask lets the noise flip only the low four bits of each colour channel, so
                // alpha stays 0xFF.
                pixels[size_t(y) * Width + x] = KLRGBA32i((0xFF000000u | base) ^ (random() & 0x000F0F0Fu));
            }
        tiled = RGBAImage(Width, Height);
        for (int y = 0; y < Height; ++y)
            tiled.SetRow(unsigned(y), &pixels[size_t(y) * Width], Width * 4);
    }

    Line pixels;
    RGBAImage tiled;
};

FilterPictures& Pictures()
{
    // Built on the first call, which must come after main has made the tile store. It is destroyed
    // only after main returns, so main empties the tiled image itself.
    static FilterPictures pictures;
    return pictures;
}

double Seconds()
{
    using Clock = std::chrono::steady_clock;
    // Only differences between two calls mean anything. The clock is steady, so a change of the
    // system time can't distort them.
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

template <class Body>
double BestOf(Body body)
{
    double best = 1e30;
    for (int run = 0; run < Runs; ++run)
    {
        const double start = Seconds();
        body();
        best = std::min(best, Seconds() - start);
    }
    return best;
}

// lineWork(source line, destination line) over every row, then every
// column, of a contiguous picture; the lines go to the global pool.
template <class LineWork>
void BareSeparable(Line& pixels, const LineWork& lineWork)
{
    // blockingMap returns only when all its lines are done, so the column pass reads finished
    // rows. Within a pass each task writes just its own row or column, so the tasks need no lock.
    for (bool rows : {true, false})
    {
        std::vector<int> lines(size_t(rows ? Height : Width));
        std::iota(lines.begin(), lines.end(), 0);
        const int length = rows ? Width : Height;
        QtConcurrent::blockingMap(lines, [&](int line) {
            // Each pool thread keeps its two buffers from line to line, which avoids an allocation
            // per line. They are resized because a row has 6000 pixels and a column 4000.
            thread_local Line source;
            thread_local Line destination;
            source.resize(size_t(length));
            destination.resize(size_t(length));
            // The line is copied out first because lineWork needs the unchanged neighbours while
            // it writes results. For a column this gathers pixels that lie Width apart.
            for (int i = 0; i < length; ++i)
                source[size_t(i)] = rows ? pixels[size_t(line) * Width + i] : pixels[size_t(i) * Width + line];
            lineWork(source, destination);
            for (int i = 0; i < length; ++i)
                (rows ? pixels[size_t(line) * Width + i] : pixels[size_t(i) * Width + line]) = destination[size_t(i)];
        });
    }
}

template <class Kernel>
void BareKernel(Line& pixels, const Kernel& kernel)
{
    BareSeparable(pixels, [&kernel](const Line& source, Line& destination) {
        // The source and destination are set on the kernel itself, so each line takes its own
        // copy; threads sharing one kernel would overwrite each other's pointers.
        Kernel own(kernel);
        own.SetSource(&source);
        own.SetDestination(&destination);
        own.SetSourceOffset(0);
        for (int i = 0; i < int(destination.size()); ++i)
            own(i);
    });
}

void BareBox(Line& pixels, int r)
{
    BareSeparable(pixels, [r](const Line& source, Line& destination) {
        KLRGBABlurAccumulator accumulator(r);
        const int last = int(source.size()) - 1;
        // Fills the window as it would stand at x = -1, with indices beyond the line repeating the
        // edge pixel. For r = 5 that is -6 to 4, 11 samples; at x = 0 the loop below drops -6 and
        // adds 5, leaving -5 to 5.
        for (int i = -r - 1; i <= r - 1; ++i)
            accumulator.Add(source[size_t(std::clamp(i, 0, last))]);
        for (int x = 0; x <= last; ++x)
        {
            // One sample leaves and one enters per pixel, so the work doesn't grow with r. The
            // clamping must match the prefill, or a sample would be subtracted that was never
            // added.
            accumulator.Subtract(source[size_t(std::max(0, x - r - 1))]);
            accumulator.Add(source[size_t(std::min(x + r, last))]);
            accumulator.Finalize(destination[size_t(x)]);
        }
    });
}

// The values travel as integer benchmark arguments, so the printed filter number is the position
// in this list.
enum BenchFilter
{
    BenchGaussian,
    BenchBox,
    BenchSharpen,
    BenchHighPass
};

RGBAImage RunOurs(int filter, double parameter)
{
    // The lock and flag are new for each call and nothing sets the flag, so the run goes to its
    // end.
    QReadWriteLock guard;
    bool cancel = false;
    switch (BenchFilter(filter))
    {
    case BenchGaussian:
    {
        KLGaussianBlurProcessing::BlurData data;
        data.source = Pictures().tiled;
        data.radius = parameter;
        return KLGaussianBlurProcessing(guard, cancel).run(data);
    }
    case BenchBox:
    {
        KLBoxBlurProcessing::BlurData data;
        data.source = Pictures().tiled;
        data.radius = int(parameter);
        return KLBoxBlurProcessing(guard, cancel).run(data);
    }
    case BenchSharpen:
    {
        KLSharpenProcessing::SharpenData data;
        data.source = Pictures().tiled;
        data.radius = int(parameter);
        return KLSharpenProcessing(guard, cancel).run(data);
    }
    case BenchHighPass:
    {
        // The cache starts empty on each call, with a radius no request uses, so the second run of
        // BestOf can't profit from the blur of the first.
        QReadWriteLock cacheLock;
        double cachedRadius = -1.0;
        RGBAImage cached;
        KLHighPassProcessing::HighPassData data;
        data.source = Pictures().tiled;
        data.radius = parameter;
        return KLHighPassProcessing(guard, cancel, cacheLock, cachedRadius, cached).run(data);
    }
    }
    return RGBAImage();
}

void RunBare(int filter, double parameter, const RGBAImage& highPassImage)
{
    // The bare filters work in place, so each run starts from a fresh copy; the copying counts in
    // the bare time. The high pass also needs the original pixels after the blur.
    Line pixels = Pictures().pixels;
    switch (BenchFilter(filter))
    {
    case BenchGaussian:
        BareKernel(pixels, KLGaussian1D(parameter));
        break;
    case BenchBox:
        BareBox(pixels, int(parameter));
        break;
    case BenchSharpen:
        BareKernel(pixels, KLSimpleSharpenKernel1D(int(parameter)));
        break;
    case BenchHighPass:
    {
        BareKernel(pixels, KLGaussian1D(parameter));
        std::vector<int> rows(Height);
        std::iota(rows.begin(), rows.end(), 0);
        const Line& source = Pictures().pixels;
        const KLBlend::KLSubtractRGBSrcByDst subtract(128);
        QtConcurrent::blockingMap(rows, [&](int y) {
            for (size_t i = size_t(y) * Width, end = i + Width; i < end; ++i)
                subtract(source[i], pixels[i]);
        });
        // The blend takes the prepared grey image as its source, not the pixels just computed, so
        // the bare time holds one blend but no conversion of the buffer into tiles.
        RGBAImage destination = Pictures().tiled;
        BlendOn(highPassImage, highPassImage.GetRect(), KLBlendMode::Overlay, destination, destination.GetRect(), 1.0,
                false);
        break;
    }
    }
}

void FilterVersusBare(benchmark::State& state)
{
    const int filter = int(state.range(0));
    const double parameter = double(state.range(1));
    RGBAImage highPassImage;
    // Prepared before the timing starts, since only the high pass blends and making its image
    // isn't part of the filter.
    if (filter == BenchHighPass)
    {
        highPassImage = Pictures().tiled;
        highPassImage.Fill(KLRGBA32i(0xFF808080u));
    }
    double ours = 0.0;
    double bare = 0.0;
    for (auto _ : state)
    {
        ours += BestOf([&] { benchmark::DoNotOptimize(RunOurs(filter, parameter)); });
        bare += BestOf([&] { RunBare(filter, parameter, highPassImage); });
    }
    const double n = double(state.iterations());
    state.counters["ours ms"] = ours / n * 1e3;
    state.counters["bare ms"] = bare / n * 1e3;
    // Below 1 the engine is faster than the bare loops.
    state.counters["ours/bare"] = ours / bare;
}

// Flag to return: a gaussian blur (sigma 20) is cancelled from its progress
// signal at a third of its rows; the time from setting the flag to the return
// of run, against the mean time of one of its steps.
void CancelLatency(benchmark::State& state)
{
    double latency = 0.0;
    double line = 0.0;
    for (auto _ : state)
    {
        QReadWriteLock guard;
        bool cancel = false;
        KLGaussianBlurProcessing processing(guard, cancel);
        double flagged = 0.0;
        const double start = Seconds();
        QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged, [&](int value) {
            // 4000 / 3 is 1333 in whole numbers. The flag is set under the write lock because run
            // shares it through guard, and the time is taken right after.
            if (value == Height / 3)
            {
                QWriteLocker locker(&guard);
                cancel = true;
                flagged = Seconds();
            }
        });
        KLGaussianBlurProcessing::BlurData data;
        data.source = Pictures().tiled;
        data.radius = 20.0;
        benchmark::DoNotOptimize(processing.run(data));
        const double end = Seconds();
        latency += end - flagged;
        // If the flag came 2.666 s after the start, one step took 2.666 / 1333 s, or 2 ms.
        line += (flagged - start) / (Height / 3);
    }
    const double n = double(state.iterations());
    state.counters["flag to return us"] = latency / n * 1e6;
    state.counters["one line us"] = line / n * 1e6;
}
} // namespace

// One iteration is enough because BestOf already repeats the work. Real time is used since pool
// threads do much of it, which the calling thread's CPU time would miss.
BENCHMARK(FilterVersusBare)
    ->ArgNames({"filter", "param"})
    ->Args({BenchGaussian, 5})
    ->Args({BenchGaussian, 20})
    ->Args({BenchBox, 5})
    ->Args({BenchBox, 50})
    ->Args({BenchSharpen, 10})
    ->Args({BenchHighPass, 10})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CancelLatency)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    // The static pictures outlive the store, so their tiles must be let go while it still exists.
    // The plain pixel buffer can stay.
    Pictures().tiled = RGBAImage();
    return 0;
}
