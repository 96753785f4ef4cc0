// The RGB channel filter over a 1920 x 1080 QImage (a full-HD view) against a
// memcpy of the same 8 MB. Each iteration times the filter, in place on the
// picture, and then a memcpy of the picture's bytes into a buffer that is
// reused (its pages already mapped); the counter ratio_vs_memcpy is the
// filter's time over the copy's. The filter runs both as a whole-image call
// and row by row through ApplyToRow, as the views call it; argument 0 (all
// channels shown) measures the early return.
#include "BenchSupport.h"
#include "KLRGBChannelFilter.h"

#include <QtGui/QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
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
            line[x] = quint32(x * 2654435761u) ^ quint32(y * 40503u);
    }
    return image;
}

template <class Apply>
void RunAgainstMemcpy(benchmark::State& state, Apply apply)
{
    const KLRGBChannelFilter filter(static_cast<KLRGBChannelFilter::RGBFilter>(state.range(0)));
    QImage image = PatternImage();
    std::vector<char> target(kBytes);
    double filtered = 0.0;
    double copied = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        apply(filter, image);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
        filtered += Seconds(Clock::now() - start);

        start = Clock::now();
        std::memcpy(target.data(), image.constBits(), kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        copied += Seconds(Clock::now() - start);
    }
    state.counters["ratio_vs_memcpy"] = filtered / copied;
    state.counters["filter_ms"] = filtered * 1e3 / double(state.iterations());
    state.counters["memcpy_ms"] = copied * 1e3 / double(state.iterations());
    state.SetBytesProcessed(qint64(kBytes) * qint64(state.iterations()));
}

void BM_ChannelFilterImage(benchmark::State& state)
{
    RunAgainstMemcpy(state, [](const KLRGBChannelFilter& filter, QImage& image) { filter(image); });
}

void BM_ChannelFilterRows(benchmark::State& state)
{
    RunAgainstMemcpy(state, [](const KLRGBChannelFilter& filter, QImage& image) {
        uchar* bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        for (int y = 0; y < kHeight; ++y)
            filter.ApplyToRow(reinterpret_cast<KLRGBA32i*>(bits + y * stride), kWidth);
    });
}

BENCHMARK(BM_ChannelFilterImage)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelFilterRows)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    RunBenchmarks(argc, argv);
    return 0;
}
