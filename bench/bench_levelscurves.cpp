// Levels and curves over a 6000 x 4000 layer: the job that styles and batches
// run (one thread) and the whole preview processing of the settings widgets
// (spread over the pool), each against a one-thread loop over the same
// pixels in the same run that looks each colour byte up in a 256-entry table
// per channel, made by hand from the same transformation. Every timed run
// works on a fresh copy of the layer, so both pay for the copy of the tiles
// they write; the counter ratio_vs_table is the run's time over the loop's.
#include "BenchSupport.h"
#include "KLAdjustmentJob.h"
#include "KLAdjustmentProcessingTemplate.h"
#include "KLCurvesTransformation.h"
#include "KLIterativeTransformations.h"
#include "KLLevelsTransformations.h"

#include <QtCore/QReadWriteLock>

#include <array>
#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A levels record with every channel at work: red input 10..240 at gamma
// 1.5, green output 20..230, blue gamma 0.7, the composite output inverted.
const int kInput[4][2] = {{0, 255}, {10, 240}, {0, 255}, {5, 250}};
const int kOutput[4][2] = {{255, 0}, {0, 255}, {20, 230}, {0, 255}};
const double kGamma[4] = {1.0, 1.5, 1.0, 0.7};

// A curves record of 2, 3, 6 and 4 points.
const QVector<QPoint> kCurves[4] = {{QPoint(0, 10), QPoint(250, 240)},
                                    {QPoint(0, 0), QPoint(100, 160), QPoint(255, 255)},
                                    {QPoint(0, 0), QPoint(40, 70), QPoint(90, 60), QPoint(140, 200),
                                     QPoint(200, 210), QPoint(250, 255)},
                                    {QPoint(10, 0), QPoint(60, 90), QPoint(180, 150), QPoint(245, 255)}};

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The tables by hand: level v of each colour channel as the transformation
// maps it, from the grey pixel of that level.
template <class Transformation>
std::array<std::array<quint8, 256>, 3> TablesOf(const Transformation& transformation)
{
    std::array<std::array<quint8, 256>, 3> tables{};
    for (int v = 0; v < 256; ++v)
    {
        KLRGBA32i grey(0xFF000000u | quint32(v) * 0x010101u);
        transformation(grey);
        tables[0][size_t(v)] = grey.b;
        tables[1][size_t(v)] = grey.g;
        tables[2][size_t(v)] = grey.r;
    }
    return tables;
}

// The baseline: every tile in turn, one thread, each byte through its table.
void TableLoop(BenchImage& image, const std::array<std::array<quint8, 256>, 3>& tables)
{
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            KLTileWriteLock lock(image.GetTile(tx, ty)->data());
            auto* bytes = reinterpret_cast<quint8*>(lock.Data());
            for (int i = 0; i < 128 * 128 * 4; i += 4)
            {
                bytes[i] = tables[0][bytes[i]];
                bytes[i + 1] = tables[1][bytes[i + 1]];
                bytes[i + 2] = tables[2][bytes[i + 2]];
            }
        }
    }
}

template <class Transformation, class Run>
void RunAgainstTables(benchmark::State& state, const Transformation& transformation, Run run)
{
    const auto tables = TablesOf(transformation);
    const BenchImage layer = BenchPhoto(kWidth, kHeight, 1);
    // Two copies' worth of written tiles first, so that the timed runs reuse
    // tile memory instead of paying for fresh pages.
    {
        BenchImage first = layer;
        BenchImage second = layer;
        TableLoop(first, tables);
        TableLoop(second, tables);
    }
    double measured = 0.0;
    double baseline = 0.0;
    for (auto _ : state)
    {
        BenchImage forTable = layer;
        Clock::time_point start = Clock::now();
        TableLoop(forTable, tables);
        benchmark::ClobberMemory();
        baseline += Seconds(Clock::now() - start);

        BenchImage forRun = layer;
        start = Clock::now();
        run(forRun);
        benchmark::ClobberMemory();
        measured += Seconds(Clock::now() - start);
    }
    state.counters["ratio_vs_table"] = measured / baseline;
    state.counters["run_ms"] = measured * 1e3 / double(state.iterations());
    state.counters["table_ms"] = baseline * 1e3 / double(state.iterations());
}

template <class Transformation>
void RunJob(benchmark::State& state, const Transformation& transformation)
{
    RunAgainstTables(state, transformation, [&transformation](BenchImage& image) {
        using Job = KLAdjustmentJobOf<BenchImage, Transformation>;
        using Data = typename KLAdjustmentJobImplementation<BenchImage, Transformation>::Data;
        Job job(Data{&image, QRect(0, 0, kWidth, kHeight), transformation});
        benchmark::DoNotOptimize(job.Run());
    });
}

template <class Iterative, class Transformation>
void RunPreview(benchmark::State& state, const Transformation& transformation, const Iterative& iterative)
{
    RunAgainstTables(state, transformation, [&iterative](BenchImage& image) {
        QReadWriteLock guard;
        bool cancel = false;
        KLAdjustmentProcessingTemplate<Iterative> processing(guard, cancel, iterative);
        KLAdjustmentProcessing::JobData data;
        data.source = image;
        image = processing.Process(data);
    });
}

void BM_LevelsJob(benchmark::State& state)
{
    RunJob(state, KLLevelsTransformation(kInput, kOutput, kGamma));
}

void BM_LevelsPreview(benchmark::State& state)
{
    RunPreview(state, KLLevelsTransformation(kInput, kOutput, kGamma),
               KLIterativeLevelsTransformation(kInput, kOutput, kGamma));
}

void BM_CurvesJob(benchmark::State& state)
{
    RunJob(state, KLCurvesTransformation(kCurves));
}

void BM_CurvesPreview(benchmark::State& state)
{
    RunPreview(state, KLCurvesTransformation(kCurves), KLIterativeCurvesTransformation(kCurves));
}

BENCHMARK(BM_LevelsJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LevelsPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurvesJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurvesPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    return 0;
}
