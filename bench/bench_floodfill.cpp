// Flood fill of one connected 4096 x 4096 region (an image of one colour,
// seeded in the middle): megapixels filled per second for the in-place fills
// on a tiled image (exact and tolerant) and on a QImage.
#include "BenchSupport.h"
#include "KLFileIOManager.h"
#include "KLFloodFillHelper.h"
#include "KLImage"
#include "KLTileManager.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <benchmark/benchmark.h>

namespace
{
using Image = KLImage<KLRGBA32i, 128, 128>;

constexpr int kSide = 4096;
const QPoint kSeed(kSide / 2, kSide / 2);
const KLRGBA32i kColor(0xFF406080u);
const KLRGBA32i kFill(0xFF00FF00u);
const KLRGBA32i kTolerance(0x04040404u);

// Call it after the timing loop, when the iteration count is final. One iteration counts 4096 *
// 4096 = 16,777,216 pixels, about 16.8 megapixels, and kIsRate divides the total by the measured
// time, which leaves out the paused copies.
void ReportRate(benchmark::State& state)
{
    const double pixels = double(kSide) * double(kSide) * double(state.iterations());
    state.counters["Mpixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

// Each iteration needs an unfilled image, since a fill changes the colour at the seed; source
// itself is never written.
template <class Fill>
void TiledFill(benchmark::State& state, Fill fill)
{
    Image source(kSide, kSide);
    source.Fill(kColor);
    for (auto _ : state)
    {
        state.PauseTiming();
        Image image = source; // shares the tiles; the fill duplicates them
        state.ResumeTiming();
        QRect bounds;
        fill(image, bounds);
        benchmark::DoNotOptimize(bounds);
    }
    ReportRate(state);
}

void BM_TiledExact(benchmark::State& state)
{
    TiledFill(state, [](Image& image, QRect& bounds) { KLFloodFillHelper::FloodFill(image, kSeed, kFill, &bounds); });
}

// With one colour everywhere the tolerance takes in no more pixels than the exact fill, so the two
// rates compare the same area.
void BM_TiledTolerant(benchmark::State& state)
{
    TiledFill(state, [](Image& image, QRect& bounds) {
        KLFloodFillHelper::FloodFill(image, kSeed, kTolerance, kFill, &bounds);
    });
}

void BM_QImageTolerant(benchmark::State& state)
{
    QImage source(kSide, kSide, QImage::Format_ARGB32);
    source.fill(kColor.argb);
    for (auto _ : state)
    {
        state.PauseTiming();
        // A deep copy made while the clock is stopped, so unlike the tiled runs the timed fill
        // does not pay for duplicating pixels.
        QImage image = source.copy();
        state.ResumeTiming();
        QRect bounds;
        KLFloodFillHelper::FloodFill(image, kSeed, kTolerance, kFill, &bounds);
        benchmark::DoNotOptimize(bounds);
    }
    ReportRate(state);
}
} // namespace

BENCHMARK(BM_TiledExact)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TiledTolerant)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QImageTolerant)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the runs so that it outlives their images, which are local to the benchmark
    // functions.
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    return 0;
}
