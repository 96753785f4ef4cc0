// The filter jobs of box blur (radius 5 and 500), diffuse glow (radius 50),
// high pass (radius 10), sharpen, smoothen and vignette on a 6000 x 4000 tiled
// layer, each against its filter's processing run on the same pixels in the
// same run and pool (the vignette against a plain per-pixel loop over one
// contiguous buffer). Every timed run works on a copy of the layer that
// shares its tiles, so all pay for copying the tiles they write. The counter
// ratio_vs_baseline is the job's time over the baseline's; the box blur at
// radius 500 also gives ratio_vs_radius_5, its time over the same job at
// radius 5.
#include "BenchSupport.h"
#include "KLBoxBlurJob.h"
#include "KLDiffuseGlowJob.h"
#include "KLFilterProcessing.h"
#include "KLHighPassJob.h"
#include "KLSharpenJob.h"
#include "KLVignetteJob.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
const QRect kWhole(0, 0, kWidth, kHeight);

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Made in main after the tile store and released before it.
std::unique_ptr<BenchImage> g_layer;

template <class Job>
bool RunJob(const typename Job::Data& data)
{
    KLImageFilterJob<Job, typename Job::Data> job(data);
    return job.Run();
}

double TimeOnCopy(const std::function<void(BenchImage&)>& run)
{
    BenchImage copy = *g_layer;
    const Clock::time_point start = Clock::now();
    run(copy);
    benchmark::ClobberMemory();
    return Seconds(Clock::now() - start);
}

// Times the job and the baseline alternately, each on its own copy.
void RunAgainst(benchmark::State& state, const std::function<void(BenchImage&)>& job,
                const std::function<void(BenchImage&)>& baseline)
{
    double measured = 0.0;
    double base = 0.0;
    for (auto _ : state)
    {
        base += TimeOnCopy(baseline);
        measured += TimeOnCopy(job);
    }
    state.counters["ratio_vs_baseline"] = measured / base;
    state.counters["job_ms"] = measured * 1e3 / double(state.iterations());
    state.counters["baseline_ms"] = base * 1e3 / double(state.iterations());
}

template <class Processing, class Data>
std::function<void(BenchImage&)> ProcessingRun(const std::function<void(Data&)>& fill)
{
    return [fill](BenchImage& image) {
        QReadWriteLock guard;
        bool cancel = false;
        Data data;
        fill(data);
        data.source = image;
        image = Processing(guard, cancel).run(data);
    };
}

void BM_BoxBlurJob(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const auto job = [radius](BenchImage& image) { RunJob<KLBoxBlurJob<BenchImage>>({&image, kWhole, radius}); };
    RunAgainst(state, job, ProcessingRun<KLBoxBlurProcessing, KLBoxBlurProcessing::BlurData>(
                               [radius](KLBoxBlurProcessing::BlurData& data) { data.radius = radius; }));
    if (radius != 5)
    {
        const double small =
            TimeOnCopy([](BenchImage& image) { RunJob<KLBoxBlurJob<BenchImage>>({&image, kWhole, 5}); });
        state.counters["ratio_vs_radius_5"] = TimeOnCopy(job) / small;
    }
}

void BM_DiffuseGlowJob(benchmark::State& state)
{
    RunAgainst(
        state,
        [](BenchImage& image) {
            RunJob<KLDiffuseGlowJob<BenchImage>>({&image, kWhole, 0, 100, 50, 128, Qt::white});
        },
        ProcessingRun<KLDiffuseGlowProcessing, KLDiffuseGlowProcessing::DiffuseGlowData>(
            [](KLDiffuseGlowProcessing::DiffuseGlowData& data) { data.radius = 50; }));
}

void BM_HighPassJob(benchmark::State& state)
{
    RunAgainst(
        state, [](BenchImage& image) { RunJob<KLHighPassJob<BenchImage>>({&image, kWhole, 10.0, 1, 100}); },
        [](BenchImage& image) {
            QReadWriteLock guard;
            QReadWriteLock cacheLock;
            bool cancel = false;
            double cachedRadius = -1.0;
            BenchImage cached;
            KLHighPassProcessing::HighPassData data;
            data.radius = 10.0;
            data.source = image;
            image = KLHighPassProcessing(guard, cancel, cacheLock, cachedRadius, cached).run(data);
        });
}

void BM_SharpenJob(benchmark::State& state)
{
    RunAgainst(
        state, [](BenchImage& image) { RunJob<KLSharpenJob<BenchImage>>({&image, kWhole, 10}); },
        ProcessingRun<KLSharpenProcessing, KLSharpenProcessing::SharpenData>(
            [](KLSharpenProcessing::SharpenData& data) { data.radius = 10; }));
}

void BM_SmoothenJob(benchmark::State& state)
{
    RunAgainst(
        state, [](BenchImage& image) { RunJob<KLSmoothenJob<BenchImage>>({&image, kWhole, 10}); },
        ProcessingRun<KLSmoothenProcessing, KLSmoothenProcessing::SmoothenData>(
            [](KLSmoothenProcessing::SmoothenData& data) { data.radius = 10; }));
}

// The vignette's baseline: the same curve over one contiguous buffer of the
// layer's pixels, one pixel after the other.
void BM_VignetteJob(benchmark::State& state)
{
    std::vector<KLRGBA32i> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        g_layer->GetRow(unsigned(y), 0, pixels.data() + size_t(y) * kWidth, unsigned(kWidth) * 4);
    RunAgainst(
        state,
        [](BenchImage& image) {
            RunJob<KLVignetteJob<BenchImage>>({&image, kWhole, 500, 100, KLVignetteProcessing::Params::Parabolic,
                                               Qt::black});
        },
        [&pixels](BenchImage&) {
            const KLVignetteProcessing::Parabolic curve(kWidth * 0.5, kHeight * 0.5, 0.0, 500.0, KLRGBA32i(0xFF000000u));
            KLRGBA32i* p = pixels.data();
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    curve(x, y, *p++);
            benchmark::DoNotOptimize(pixels.data());
        });
}

BENCHMARK(BM_BoxBlurJob)->Arg(5)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DiffuseGlowJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_HighPassJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SharpenJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SmoothenJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_VignetteJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    BenchTileStore store;
    g_layer = std::make_unique<BenchImage>(BenchPhoto(kWidth, kHeight, 5));
    RunBenchmarks(argc, argv);
    g_layer.reset();
    return 0;
}
