// ConvertImage between QImage and the tiled image at 6000 x 4000 against a
// memcpy of the same 96 MB. Each iteration times the conversion and a memcpy
// of the same bytes; the counters give the ratio of the two (convert / memcpy)
// and the conversion's throughput. Two memcpy baselines: into a buffer that
// is reused (its pages already mapped, as the tile pool's are after the first
// round) and into a buffer newly allocated each time (as the QImage result is).
// Writing into newly mapped pages costs far more than the copy on some
// machines (virtual machines that back guest memory lazily), so the QImage
// direction is also run with a heap that reuses its large blocks.
#include "BenchSupport.h"
#include "KLConvertImage.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"

#include <QtGui/QImage>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 4;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

QImage PatternImage()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y)
    {
        quint32* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            line[x] = quint32(x * 2654435761u) ^ quint32(y);
    }
    return image;
}

struct Timings
{
    double convert = 0.0;
    double reusedCopy = 0.0;
    double freshCopy = 0.0;
};

void Report(benchmark::State& state, const Timings& t)
{
    state.counters["ratio_vs_memcpy"] = t.convert / t.reusedCopy;
    state.counters["ratio_vs_alloc_memcpy"] = t.convert / t.freshCopy;
    state.counters["convert_GBps"] = double(kBytes) * double(state.iterations()) / t.convert / 1e9;
    state.counters["memcpy_GBps"] = double(kBytes) * double(state.iterations()) / t.reusedCopy / 1e9;
    state.SetBytesProcessed(qint64(kBytes) * qint64(state.iterations()));
}

// The two memcpy baselines of one iteration, added to the timings.
void TimeMemcpy(const void* from, char* reused, Timings& t)
{
    Clock::time_point start = Clock::now();
    std::memcpy(reused, from, kBytes);
    benchmark::DoNotOptimize(reused);
    t.reusedCopy += Seconds(Clock::now() - start);

    start = Clock::now();
    std::unique_ptr<char[]> fresh(new char[kBytes]);
    std::memcpy(fresh.get(), from, kBytes);
    benchmark::DoNotOptimize(fresh.get());
    t.freshCopy += Seconds(Clock::now() - start);
}

void BM_QImageToTiled(benchmark::State& state)
{
    const QImage source = PatternImage();
    std::unique_ptr<char[]> reused(new char[kBytes]);
    std::memset(reused.get(), 0, kBytes);
    // The first round maps the tile pool's pages.
    ConvertImage<QImage, RGBAImage>(source);
    Timings t;
    for (auto _ : state)
    {
        {
            const Clock::time_point start = Clock::now();
            RGBAImage result = ConvertImage<QImage, RGBAImage>(source);
            t.convert += Seconds(Clock::now() - start);
            benchmark::DoNotOptimize(result);
        }
        TimeMemcpy(source.constBits(), reused.get(), t);
    }
    Report(state, t);
}

void TiledToQImage(benchmark::State& state)
{
    const QImage pattern = PatternImage();
    const RGBAImage source = ConvertImage<QImage, RGBAImage>(pattern);
    std::unique_ptr<char[]> reused(new char[kBytes]);
    std::memset(reused.get(), 0, kBytes);
    ConvertImage<RGBAImage, QImage>(source);
    Timings t;
    for (auto _ : state)
    {
        {
            const Clock::time_point start = Clock::now();
            QImage result = ConvertImage<RGBAImage, QImage>(source);
            t.convert += Seconds(Clock::now() - start);
            benchmark::DoNotOptimize(result.constBits());
        }
        TimeMemcpy(pattern.constBits(), reused.get(), t);
    }
    Report(state, t);
}

void BM_TiledToQImage(benchmark::State& state)
{
    TiledToQImage(state);
}

// The same with the heap keeping freed large blocks (malloc tuned for the
// whole process, so this runs last): the QImage result lands in memory that
// is already mapped, and the ratio shows the copy walk alone, without the
// first touch of new pages that dominates the run above.
void BM_TiledToQImageWarmHeap(benchmark::State& state)
{
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    TiledToQImage(state);
}

BENCHMARK(BM_QImageToTiled)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_TiledToQImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_TiledToQImageWarmHeap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
} // namespace

int main(int argc, char** argv)
{
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    return 0;
}
