// The tone adjustments and invert over a 6000 x 4000 layer: each job that
// styles and batches run (one thread) and each preview processing of the
// settings widgets (the tile template spread over the pool), the invert run
// as the invert adjustment starts it, each against a one-thread loop of a
// 256-entry table over the same pixels in the same run; hue and saturation
// apart, as it works through the HSL colour model per pixel. Brightness and
// contrast run here as the plain transformation, without the table wrapper
// that the adjustment puts around it. Every timed run
// works on a fresh copy of the layer, so both pay for the copy of the tiles
// they write; the counter ratio_vs_table is the run's time over the loop's.
#include "BenchTableLoop.h"
#include "KLAdjustmentJob.h"
#include "KLAdjustmentProcessingTemplate.h"
#include "KLColorModelTransformations.h"
#include "KLIterativeAdjustmentTransformation.h"
#include "KLIterativeTransformations.h"
#include "KLToneTransformations.h"

#include <QtCore/QReadWriteLock>


namespace
{
constexpr int kToneWidth = 6000;
constexpr int kToneHeight = 4000;
const int kToneRed[3] = {-20, 60, 10};
const int kToneGreen[3] = {5, -30, 0};
const int kToneBlue[3] = {40, 0, -50};

void ToneTableLoop(BenchImage& image)
{
    static const BenchByteTable table = BenchHalvingTable();
    BenchTableLoop(image, table);
}

void ToneAgainstTable(benchmark::State& state, const BenchImageStep& run)
{
    const BenchImage layer = BenchPhoto(kToneWidth, kToneHeight, 3);
    BenchWarmTiles(layer, ToneTableLoop);
    BenchAgainst(state, layer, ToneTableLoop, run, {"ratio_vs_table", "table_ms"});
}

// The job of the adjustment over the whole layer, on the calling thread.
template <class Transformation>
void ToneJob(benchmark::State& state, const Transformation& transformation)
{
    ToneAgainstTable(state, [&transformation](BenchImage& image) {
        using Job = KLAdjustmentJobOf<BenchImage, Transformation>;
        using Data = typename KLAdjustmentJobImplementation<BenchImage, Transformation>::Data;
        Job job(Data{&image, QRect(0, 0, kToneWidth, kToneHeight), transformation});
        benchmark::DoNotOptimize(job.Run());
    });
}

// The tile template over the whole layer, as a widget's preview and the
// invert's run use it.
template <class Iterative>
void TonePreview(benchmark::State& state, const Iterative& transformation)
{
    ToneAgainstTable(state, [&transformation](BenchImage& image) {
        QReadWriteLock guard;
        bool cancel = false;
        KLAdjustmentProcessingTemplate<Iterative> processing(guard, cancel, transformation);
        KLAdjustmentProcessing::JobData data;
        data.source = image;
        image = processing.Process(data);
    });
}

void BM_ColorBalanceJob(benchmark::State& state)
{
    ToneJob(state, KLColorBalanceTransformation(kToneRed, kToneGreen, kToneBlue));
}
void BM_ColorBalancePreview(benchmark::State& state)
{
    TonePreview(state, KLIterativeColorBalanceTransformation(kToneRed, kToneGreen, kToneBlue));
}
void BM_GammaJob(benchmark::State& state)
{
    ToneJob(state, KLGammaCorrectionTransformation(2.2));
}
void BM_GammaPreview(benchmark::State& state)
{
    TonePreview(state, KLIterativeGammaCorrectionTransformation(2.2));
}
void BM_ExposureJob(benchmark::State& state)
{
    ToneJob(state, KLExposureTransformation(3.5, 0.1));
}
void BM_ExposurePreview(benchmark::State& state)
{
    TonePreview(state, KLIterativeExposureTransformation(3.5, 0.1));
}
void BM_PosterizeJob(benchmark::State& state)
{
    ToneJob(state, KLPosterizeTransformation(4));
}
void BM_PosterizePreview(benchmark::State& state)
{
    TonePreview(state, KLIterativePosterizeTransformation(4));
}
void BM_InvertJob(benchmark::State& state)
{
    ToneJob(state, KLInvertTransformation());
}
void BM_InvertRun(benchmark::State& state)
{
    TonePreview(state, KLIterativeAdjustmentTransformation<KLInvertTransformation>());
}
void BM_BrightnessContrastPlainJob(benchmark::State& state)
{
    ToneJob(state, KLBrightnessContrastTransformation(20, -10));
}
void BM_BrightnessContrastPlainPreview(benchmark::State& state)
{
    TonePreview(state, KLIterativeBrightnessContrastTransformation(20, -10));
}
void BM_HueSaturationJob(benchmark::State& state)
{
    ToneJob(state, KLHueSaturationTransformation(120, 30, -10, false));
}
void BM_HueSaturationPreview(benchmark::State& state)
{
    TonePreview(state, KLIterativeHueSaturationTransformation(120, 30, -10, false));
}
} // namespace

BENCHMARK(BM_ColorBalanceJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColorBalancePreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GammaJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GammaPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExposureJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExposurePreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PosterizeJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PosterizePreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InvertJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InvertRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BrightnessContrastPlainJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BrightnessContrastPlainPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HueSaturationJob)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HueSaturationPreview)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    return 0;
}
