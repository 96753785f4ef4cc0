// The tiled jobs of the tint, photo filter, black and white, threshold,
// desaturate, colour enhancer, colorize and colour temperature adjustments
// over a 6000 x 4000 layer, each made from a new session's values as styles
// and batches make it and run on one thread, against a one-thread loop of a
// 256-entry table over the same pixels in the same run. Aims: within 2x of
// the table loop for tint, photo filter, black and white, threshold and
// desaturate; within 3x for the enhancer's two passes; within 25x for
// colorize and temperature, which go through the HSL colour model per pixel.
// Every timed run works on a fresh copy of the layer, so both pay for the
// copy of the tiles they write; the counter ratio is the run's time over its
// baseline's.
#include "BenchTableLoop.h"
#include "KLBlackAndWhite.h"
#include "KLColorEnhancer.h"
#include "KLColorize.h"
#include "KLDesaturate.h"
#include "KLPhotoFilter.h"
#include "KLTemperature.h"
#include "KLThreshold.h"
#include "KLTint.h"
#include "VNAdjustmentJob.h"
#include "VNAdjustmentManager.h"

#include <QtWidgets/QApplication>

#include <memory>
#include <optional>

namespace
{
constexpr int kJobsWidth = 6000;
constexpr int kJobsHeight = 4000;

void JobsTableLoop(BenchImage& image)
{
    static const BenchByteTable table = BenchHalvingTable();
    BenchTableLoop(image, table);
}

// The layer's tiles belong to the tile store that main holds: main releases
// the layer before the store goes, which a function's static would outlive.
std::optional<BenchImage>& JobsLayerSlot()
{
    static std::optional<BenchImage> layer;
    return layer;
}

const BenchImage& JobsLayer()
{
    std::optional<BenchImage>& layer = JobsLayerSlot();
    if (!layer)
    {
        layer = BenchPhoto(kJobsWidth, kJobsHeight, 7);
        BenchWarmTiles(*layer, JobsTableLoop);
    }
    return *layer;
}

template <class Adjustment>
void JobsAgainstTable(benchmark::State& state)
{
    Adjustment adjustment;
    const QString session = adjustment.CreateSession();
    const QRect whole(0, 0, kJobsWidth, kJobsHeight);
    bool done = true;
    BenchAgainst(state, JobsLayer(), JobsTableLoop, [&](BenchImage& image) {
        std::unique_ptr<VNAdjustmentJob> job(adjustment.CreateImageJob(session, &image, whole, QSize()));
        done = done && job && job->Run();
    });
    adjustment.ReleaseSession(session);
    if (!done)
        state.SkipWithError("The job did not run.");
}

void BM_TintJob(benchmark::State& state)
{
    JobsAgainstTable<KLTint>(state);
}
void BM_PhotoFilterJob(benchmark::State& state)
{
    JobsAgainstTable<KLPhotoFilter>(state);
}
void BM_BlackAndWhiteJob(benchmark::State& state)
{
    JobsAgainstTable<KLBlackAndWhite>(state);
}
void BM_ThresholdJob(benchmark::State& state)
{
    JobsAgainstTable<KLThreshold>(state);
}
void BM_DesaturateJob(benchmark::State& state)
{
    JobsAgainstTable<KLDesaturate>(state);
}
void BM_ColorEnhancerJob(benchmark::State& state)
{
    JobsAgainstTable<KLColorEnhancer>(state);
}
void BM_ColorizeJob(benchmark::State& state)
{
    JobsAgainstTable<KLColorize>(state);
}
void BM_TemperatureJob(benchmark::State& state)
{
    JobsAgainstTable<KLTemperature>(state);
}
} // namespace

BENCHMARK(BM_TintJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhotoFilterJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BlackAndWhiteJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ThresholdJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DesaturateJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColorEnhancerJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColorizeJob)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TemperatureJob)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // The adjustments build widgets only for dialogs; an application is
    // still needed for their objects. No screen is needed.
    int qtArgc = 3;
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
    QApplication application(qtArgc, qtArgv);
    BenchTileStore store;
    VNAdjustmentManager::InitInstance();
    RunBenchmarks(argc, argv);
    JobsLayerSlot().reset();
    VNAdjustmentManager::ReleaseInstance();
    return 0;
}
