// Add noise, diffuse glow, the shadows, vignette and refine selection over a
// 6000 x 4000 layer against their bare operators, kernels or accumulators
// over the same pixels in one contiguous buffer (lines or rows spread over
// the same global pool), in the same benchmark. The counters give both wall
// times and ours over bare.
#include "BenchSupport.h"
#include "KLBlendFunctors.h"
#include "KLBlurAccumulators.h"
#include "KLFilterProcessing.h"
#include "KLKernels1D.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QCoreApplication>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace
{
using Line = std::vector<KLRGBA32i>;

constexpr int Width = 6000;
constexpr int Height = 4000;

// Holds each picture twice with the same pixels: tiled for the processing classes, contiguous for
// the bare loops. The tiled photo is the origin of both, so the two sides of a ratio work on equal
// input.
struct EffectFiltersPictures
{
    EffectFiltersPictures() : tiled(BenchPhoto(Width, Height, 3)), pixels(size_t(Width) * Height)
    {
        for (int y = 0; y < Height; ++y)
            tiled.GetRow(unsigned(y), &pixels[size_t(y) * Width], Width * 4);
        // A layer with a shape: an opaque disc over a transparent ground.
        shape = pixels;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
            {
                // The disc is centred at (3000, 2000) with radius 1500. Pixel (4499, 2000) is
                // opaque and (4500, 2000) is already transparent, since the comparison is strict.
                // That leaves about 500 clear rows above and below. Only alpha changes; the
                // photo's colours stay under the transparent part.
                const qint64 dx = x - Width / 2;
                const qint64 dy = y - Height / 2;
                shape[size_t(y) * Width + x].a = dx * dx + dy * dy < 1500LL * 1500LL ? 255 : 0;
            }
        tiledShape = BenchImage(Width, Height);
        for (int y = 0; y < Height; ++y)
            tiledShape.SetRow(unsigned(y), &shape[size_t(y) * Width], Width * 4);
    }

    BenchImage tiled;
    Line pixels;
    Line shape;
    BenchImage tiledShape;
};

// Built on the first call, which has to come while the tile store in main exists, because the
// pictures hold tiled images. The reference is mutable so that main can empty those images again
// before the store goes.
EffectFiltersPictures& EffectFilters()
{
    static EffectFiltersPictures pictures;
    return pictures;
}

// lineWork(source, destination) over every row, then every column, of a
// width x height buffer; the lines go to the global pool.
template <class LineWork>
void EffectFiltersSeparable(Line& pixels, int width, int height, const LineWork& lineWork)
{
    // blockingMap returns only when its lines are done, so the column pass reads finished rows.
    // Working in place holds up because a line is copied out whole before it is written back, and
    // lines of one pass share no pixels.
    for (bool rows : {true, false})
    {
        std::vector<int> lines(size_t(rows ? height : width));
        std::iota(lines.begin(), lines.end(), 0);
        const int length = rows ? width : height;
        QtConcurrent::blockingMap(lines, [&](int line) {
            // One pair of buffers per pool thread, kept from line to line to spare allocations.
            // The resize is still needed on each call, since a thread may go from a row of 6000
            // pixels to a column of 4000.
            thread_local Line source;
            thread_local Line destination;
            source.resize(size_t(length));
            destination.resize(size_t(length));
            for (int i = 0; i < length; ++i)
                source[size_t(i)] = rows ? pixels[size_t(line) * width + i] : pixels[size_t(i) * width + line];
            // The destination starts as a copy of the source, so whatever lineWork does not write
            // keeps its old value instead of that of the thread's previous line.
            std::copy(source.begin(), source.end(), destination.begin());
            lineWork(source, destination);
            for (int i = 0; i < length; ++i)
                (rows ? pixels[size_t(line) * width + i] : pixels[size_t(i) * width + line]) = destination[size_t(i)];
        });
    }
}

template <class Kernel>
void EffectFiltersKernel(Line& pixels, int width, int height, const Kernel& kernel)
{
    EffectFiltersSeparable(pixels, width, height, [&kernel](const Line& source, Line& destination) {
        // Each line works on its own copy of the kernel, because the source and destination
        // pointers are set on the kernel object; a shared one would be redirected by the other
        // threads in mid-line.
        Kernel own(kernel);
        own.SetSource(&source);
        own.SetDestination(&destination);
        own.SetSourceOffset(0);
        for (int i = 0; i < int(destination.size()); ++i)
            own(i);
    });
}

// Running-sum box of r along rows with rows, then along columns with
// columns; padded: zero outside, else the edge repeats.
template <class RowAccumulator, class ColumnAccumulator>
void EffectFiltersBox(Line& pixels, int width, int height, int r, bool padded, const RowAccumulator& rowAccumulator,
                  const ColumnAccumulator& columnAccumulator)
{
    // The window for x covers x - r to x + r, so each step drops one pixel and adds one, whatever
    // the radius. The accumulator is taken by value, which gives every line its own running sum.
    const auto box = [r, padded](auto accumulator, const Line& source, Line& destination) {
        // Static because the lambda below returns a reference to it; both branches of its
        // conditional are const lvalues, so no pixel is copied.
        static const KLRGBA32i zero;
        const int last = int(source.size()) - 1;
        const auto at = [&](int i) -> const KLRGBA32i& {
            return padded && (i < 0 || i > last) ? zero : source[size_t(std::clamp(i, 0, last))];
        };
        accumulator.Reset();
        // Fills the window as it would stand at x = -1, so the first step needs no special case.
        // With r = 2 it adds pixels -3 to 1; at x = 0 the loop subtracts -3 and adds 2, leaving -2
        // to 2.
        for (int i = -r - 1; i <= r - 1; ++i)
            accumulator.Add(at(i));
        for (int x = 0; x <= last; ++x)
        {
            accumulator.Subtract(at(x - r - 1));
            accumulator.Add(at(x + r));
            accumulator.Finalize(destination[size_t(x)]);
        }
    };
    std::vector<int> rows(static_cast<size_t>(height));
    std::iota(rows.begin(), rows.end(), 0);
    // The rows are read from this copy and written to the original. When the caller is being
    // timed, the copy counts towards the bare time.
    Line copy = pixels;
    QtConcurrent::blockingMap(rows, [&](int y) {
        const Line source(copy.begin() + size_t(y) * width, copy.begin() + size_t(y + 1) * width);
        Line destination(static_cast<size_t>(width));
        box(rowAccumulator, source, destination);
        std::copy(destination.begin(), destination.end(), pixels.begin() + size_t(y) * width);
    });
    std::vector<int> columns(static_cast<size_t>(width));
    std::iota(columns.begin(), columns.end(), 0);
    QtConcurrent::blockingMap(columns, [&](int x) {
        // The whole column is gathered first, so writing results back cannot disturb pixels the
        // window has yet to read.
        Line source(static_cast<size_t>(height));
        Line destination(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            source[size_t(y)] = pixels[size_t(y) * width + x];
        box(columnAccumulator, source, destination);
        for (int y = 0; y < height; ++y)
            pixels[size_t(y) * width + x] = destination[size_t(y)];
    });
}

// op(index) for every pixel of a width x height buffer, rows over the pool.
template <class Op>
void EffectFiltersPixels(int width, int height, const Op& op)
{
    // Rows run concurrently, so op must write nothing but data belonging to its own pixel index.
    std::vector<int> rows(static_cast<size_t>(height));
    std::iota(rows.begin(), rows.end(), 0);
    QtConcurrent::blockingMap(rows, [&](int y) {
        for (int x = 0; x < width; ++x)
            op(x, y, size_t(y) * width + x);
    });
}

// The values travel as the benchmark's integer argument and are cast back in the functions below,
// so reordering them changes the numbers shown in the results.
enum EffectFiltersKind
{
    NoiseDrawn,
    NoiseWarm,
    Glow,
    DropShadow,
    VignetteLinear,
    VignetteParabolic,
    RefineFeatherShift
};

// The grown size of the shadows: whole tiles of margin.
int EffectFiltersGrown(int extent, int size)
{
    // Margins are rounded out to the 128-pixel tile grid on each side. For extent 6000 and size
    // 20, first is -1 and last is 6019 / 128 = 47, giving 49 tiles or 6272 pixels; size 250 gives
    // tiles -2 to 48, or 6528 pixels.
    const int first = -((size + 127) / 128);
    const int last = (extent - 1 + size) / 128;
    return (last - first + 1) * 128;
}

// Runs one filter over the tiled pictures and returns its milliseconds. The parameters are filled
// in before the clock starts; constructing the processing object and its run are both inside the
// timed part. An unknown kind gives 0.
double EffectFiltersOurs(int kind, int parameter, BenchImage& uniformCache)
{
    QReadWriteLock guard;
    bool cancel = false;
    switch (EffectFiltersKind(kind))
    {
    case NoiseDrawn:
    case NoiseWarm:
    {
        QReadWriteLock lock;
        BenchImage gaussian;
        // An empty cache makes the run produce its noise anew. For NoiseWarm the caller's cache is
        // left as it is, so the noise from an earlier run is used.
        if (kind == NoiseDrawn)
            uniformCache = BenchImage();
        KLAddNoiseProcessing::AddNoiseData data;
        data.source = EffectFilters().tiled;
        return BenchTimeMs([&] {
            benchmark::DoNotOptimize(KLAddNoiseProcessing(guard, cancel, lock, uniformCache, gaussian).run(data));
        });
    }
    case Glow:
    {
        KLDiffuseGlowProcessing::DiffuseGlowData data;
        data.source = EffectFilters().tiled;
        data.radius = parameter;
        return BenchTimeMs([&] { benchmark::DoNotOptimize(KLDiffuseGlowProcessing(guard, cancel).run(data)); });
    }
    case DropShadow:
    {
        KLDropShadowProcessing::DropShadowData data;
        data.source = EffectFilters().tiledShape;
        data.maskType = true;
        data.size = parameter;
        return BenchTimeMs([&] { benchmark::DoNotOptimize(KLDropShadowProcessing(guard, cancel).run(data)); });
    }
    case VignetteLinear:
    case VignetteParabolic:
    {
        KLVignetteProcessing::VignetteData data;
        data.source = EffectFilters().tiled;
        data.radius = parameter;
        data.amount = 80;
        data.curve = kind == VignetteLinear ? KLVignetteProcessing::Params::Linear : KLVignetteProcessing::Params::Parabolic;
        return BenchTimeMs([&] { benchmark::DoNotOptimize(KLVignetteProcessing(guard, cancel).run(data)); });
    }
    case RefineFeatherShift:
    {
        VNRefineSelectionProcessing::RefineSelectionData data;
        data.source = EffectFilters().tiledShape;
        data.selectionRect = data.source.GetRect();
        // The layer sits 100 pixels inside a canvas of 6200 x 4200, which leaves 100 pixels on
        // each side for the feather to spread into. The bare version caps its margin at the same
        // 100.
        data.selectionOffset = QPoint(100, 100);
        data.canvasSize = QSize(Width + 200, Height + 200);
        data.feather = parameter;
        data.shiftEdge = 5;
        return BenchTimeMs([&] { benchmark::DoNotOptimize(VNRefineSelectionProcessing(guard, cancel).run(data)); });
    }
    }
    return 0.0;
}

double EffectFiltersBare(int kind, int parameter, const BenchImage& uniformCache)
{
    // A new copy for each call, made before the clock starts, because the bare loops write their
    // result into it.
    Line pixels = kind == DropShadow || kind == RefineFeatherShift ? EffectFilters().shape : EffectFilters().pixels;
    switch (EffectFiltersKind(kind))
    {
    case NoiseDrawn:
    case NoiseWarm:
    {
        Line noise(pixels.size());
        // Only the blend is to be timed in the warm case, so the noise is taken out of the tiles
        // beforehand.
        if (kind == NoiseWarm)
            for (int y = 0; y < Height; ++y)
                uniformCache.GetRow(unsigned(y), &noise[size_t(y) * Width], Width * 4);
        return BenchTimeMs([&] {
            if (kind == NoiseDrawn)
            {
                // One engine serves the pixels in order, so the drawing stays on this thread;
                // sharing its state across the pool would be a data race. The fixed seed repeats
                // the same noise in every run.
                std::mt19937 engine(1);
                std::uniform_int_distribution<int> d[4];
                for (auto& u : d)
                    u = std::uniform_int_distribution<int>(0, 255);
                for (KLRGBA32i& p : noise)
                {
                    // The distributions draw int and the value is narrowed here, since the
                    // standard does not allow 8-bit types for uniform_int_distribution. The range
                    // of 0 to 255 set above makes the cast lossless.
                    p.r = quint8(d[0](engine));
                    p.g = quint8(d[1](engine));
                    p.b = quint8(d[2](engine));
                    p.a = quint8(d[3](engine));
                }
            }
            const KLBlend::KLSourceOver<1> over(128);
            EffectFiltersPixels(Width, Height, [&](int, int, size_t i) { over(noise[i], pixels[i]); });
        });
    }
    case Glow:
        return BenchTimeMs([&] {
            // The glow is worked out in a second buffer because the final blend needs the
            // untouched pixels too. The order matters: the second threshold acts on the alpha left
            // by the first blur, and the second blur on that result.
            Line glow = pixels;
            const KLGaussianAlpha1D kernel(parameter);
            const KLDiffuseGlowProcessing::KLColorizeThreshold first(128, KLRGBA32i(0xFFFFFFFFu));
            const KLDiffuseGlowProcessing::KLAlphaThreshold second(128);
            EffectFiltersPixels(Width, Height, [&](int, int, size_t i) { first(glow[i]); });
            EffectFiltersKernel(glow, Width, Height, kernel);
            EffectFiltersPixels(Width, Height, [&](int, int, size_t i) { second(glow[i]); });
            EffectFiltersKernel(glow, Width, Height, kernel);
            const KLBlend::KLSourceOver<1> over(256);
            EffectFiltersPixels(Width, Height, [&](int, int, size_t i) { over(glow[i], pixels[i]); });
        });
    case DropShadow:
    {
        const int width = EffectFiltersGrown(Width, parameter);
        const int height = EffectFiltersGrown(Height, parameter);
        // Taken from the width and used for both axes: 136 for size 20 and 264 for size 250, so it
        // is at least the blur radius. The rows fit as well, as 4000 + 264 stays within the grown
        // height of 4608.
        const int margin = (width - Width) / 2;
        return BenchTimeMs([&] {
            Line grown(size_t(width) * height);
            for (int y = 0; y < Height; ++y)
                std::copy(pixels.begin() + size_t(y) * Width, pixels.begin() + size_t(y + 1) * Width,
                          grown.begin() + size_t(y + margin) * width + margin);
            // The colour goes in with the column accumulator, after the rows have been blurred in
            // alpha alone. Repeating the edge is harmless here, since the edge pixels belong to
            // the empty margin.
            EffectFiltersBox(grown, width, height, parameter, false, KLAlphaBlurAccumulator(parameter),
                         KLAlphaBlurAccumulatorWithRGBColorize(parameter, KLRGBA32i(0xFF000000u)));
            benchmark::DoNotOptimize(grown.data());
        });
    }
    case VignetteLinear:
    case VignetteParabolic:
        return BenchTimeMs([&] {
            const KLRGBA32i black(0xFF000000u);
            const double a = Width * 0.5;
            const double b = Height * 0.5;
            if (kind == VignetteLinear)
            {
                const KLVignetteProcessing::Linear curve(a, b, 0.2, parameter, black);
                EffectFiltersPixels(Width, Height, [&](int x, int y, size_t i) { curve(x, y, pixels[i]); });
            }
            else
            {
                const KLVignetteProcessing::Parabolic curve(a, b, 0.2, parameter, black);
                EffectFiltersPixels(Width, Height, [&](int x, int y, size_t i) { curve(x, y, pixels[i]); });
            }
        });
    case RefineFeatherShift:
    {
        // For a feather of 10 this is 31 + 5 = 36 pixels, giving a buffer of 6072 x 4072. Three
        // boxes of radius 10 reach 30 pixels outwards, which fits; from a feather of 32 on, the
        // cap of 100 applies.
        const int margin = std::min(int(3.0 * parameter + 1.0) + 5, 100);
        const int width = Width + 2 * margin;
        const int height = Height + 2 * margin;
        return BenchTimeMs([&] {
            Line grown(size_t(width) * height);
            for (int y = 0; y < Height; ++y)
                std::copy(pixels.begin() + size_t(y) * Width, pixels.begin() + size_t(y + 1) * Width,
                          grown.begin() + size_t(y + margin) * width + margin);
            const KLAlphaBlurAccumulator accumulator(parameter);
            // Repeating a box blur three times approximates a Gaussian. Each round reads the
            // result of the one before, and the edge shift has to wait for the last, as it works
            // on the softened edge.
            for (int round = 0; round < 3; ++round)
                EffectFiltersBox(grown, width, height, parameter, true, accumulator, accumulator);
            EffectFiltersKernel(grown, width, height, KLShiftEdge1D(5));
            benchmark::DoNotOptimize(grown.data());
        });
    }
    }
    return 0.0;
}

void EffectFiltersVersusBare(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int parameter = int(state.range(1));
    BenchImage uniformCache;
    // A run whose time is discarded fills the cache, so that the first measured iteration already
    // finds noise there. The bare side reads its noise from the same image.
    if (kind == NoiseWarm)
        EffectFiltersOurs(NoiseDrawn, parameter, uniformCache);
    double ours = 0.0;
    double bare = 0.0;
    for (auto _ : state)
    {
        // Both sides run in the same iteration, so slow changes in the machine's speed touch them
        // alike. The benchmark's own wall time covers both plus their preparation; the counters
        // hold the separate figures.
        ours += EffectFiltersOurs(kind, parameter, uniformCache);
        bare += EffectFiltersBare(kind, parameter, uniformCache);
    }
    const double n = double(state.iterations());
    state.counters["ours ms"] = ours / n;
    state.counters["bare ms"] = bare / n;
    // A ratio of the summed times, not a mean of ratios: 100 and 140 ms against 100 and 100 ms
    // gives 1.2.
    state.counters["ours/bare"] = ours / bare;
}
} // namespace

BENCHMARK(EffectFiltersVersusBare)
    ->ArgNames({"filter", "parameter"})
    ->Args({NoiseDrawn, 50})
    ->Args({NoiseWarm, 50})
    ->Args({Glow, 5})
    ->Args({Glow, 20})
    ->Args({DropShadow, 20})
    ->Args({DropShadow, 250})
    ->Args({VignetteLinear, 300})
    ->Args({VignetteParabolic, 300})
    ->Args({RefineFeatherShift, 10})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    // The static pictures outlive main's local store, so their tiled images are emptied while it
    // still exists. The plain vectors can wait for the end of the program.
    EffectFilters().tiled = BenchImage();
    EffectFilters().tiledShape = BenchImage();
    return 0;
}
