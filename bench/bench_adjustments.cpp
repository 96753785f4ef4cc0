// Brightness and contrast over a 6000 x 4000 layer: the job that styles and
// batches run (one thread), and the preview processing of the settings
// widget (spread over the pool), whole and through a soft selection, each
// against a one-thread loop of a 256-entry table over the same pixels in the
// same run. Every timed run works on a fresh copy of the layer, so both pay
// for the copy of the tiles they write; the counter ratio_vs_table is the
// run's time over the table loop's.
#include "BenchTableLoop.h"
#include "KLAdjustmentJob.h"
#include "KLAdjustmentProcessingTemplate.h"
#include "KLAdjustmentToneTable.h"
#include "KLIterativeAdjustmentTransformation.h"
#include "KLToneTransformations.h"

#include <QtCore/QReadWriteLock>


namespace
{
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kBrightness = 20;
constexpr int kContrast = -10;

// What the adjustment's jobs and the widget's preview run.
using Table = KLAdjustmentToneTable<KLBrightnessContrastTransformation>;
using Iterative = KLIterativeAdjustmentTransformation<Table>;

Table MakeTable()
{
    return Table(KLBrightnessContrastTransformation(kBrightness, kContrast));
}

// The baseline: the table made from the transformation by hand.
void TableLoop(BenchImage& image)
{
    static const BenchByteTable table = [] {
        BenchByteTable levels{};
        const KLBrightnessContrastTransformation transformation(kBrightness, kContrast);
        for (int v = 0; v < 256; ++v)
        {
            KLRGBA32i grey(0xFF000000u | quint32(v) << 16 | quint32(v) << 8 | quint32(v));
            transformation(grey);
            levels[size_t(v)] = quint8(grey.argb & 0xFF);
        }
        return levels;
    }();
    BenchTableLoop(image, table);
}

void RunAgainstTable(benchmark::State& state, const BenchImageStep& run)
{
    const BenchImage layer = BenchPhoto(kWidth, kHeight, 1);
    BenchWarmTiles(layer, TableLoop);
    BenchAgainst(state, layer, TableLoop, run, {"ratio_vs_table", "table_ms"});
}

void BM_BrightnessContrastJob(benchmark::State& state)
{
    RunAgainstTable(state, [](BenchImage& image) {
        using Job = KLAdjustmentJobOf<BenchImage, Table>;
        using Data = KLAdjustmentJobImplementation<BenchImage, Table>::Data;
        Job job(Data{&image, QRect(0, 0, kWidth, kHeight), MakeTable()});
        benchmark::DoNotOptimize(job.Run());
    });
}

void BM_BrightnessContrastPreview(benchmark::State& state)
{
    RunAgainstTable(state, [](BenchImage& image) {
        QReadWriteLock guard;
        bool cancel = false;
        KLAdjustmentProcessingTemplate<Iterative> processing(guard, cancel, Iterative(MakeTable()));
        KLAdjustmentProcessing::JobData data;
        data.source = image;
        image = processing.Process(data);
    });
}

void BM_BrightnessContrastPreviewSoftSelection(benchmark::State& state)
{
    BenchImage selection;
    RunAgainstTable(state, [&selection](BenchImage& image) {
        if (selection.GetWidth() == 0)
        {
            // Weights rising from left to right over the whole layer.
            selection = BenchImage(unsigned(kWidth), unsigned(kHeight));
            QVector<quint32> row(kWidth);
            for (int x = 0; x < kWidth; ++x)
                row[x] = quint32(x * 255 / (kWidth - 1)) << 24;
            for (int y = 0; y < kHeight; ++y)
                selection.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()),
                                 size_t(kWidth) * 4);
        }
        QReadWriteLock guard;
        bool cancel = false;
        KLAdjustmentProcessingTemplate<Iterative> processing(guard, cancel, Iterative(MakeTable()));
        KLAdjustmentProcessing::JobData data;
        data.source = image;
        data.selection = selection;
        data.selectionRect = QRect(500, 500, 5000, 3000);
        image = processing.Process(data);
    });
    selection = BenchImage();
}

BENCHMARK(BM_BrightnessContrastJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BrightnessContrastPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BrightnessContrastPreviewSoftSelection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    return 0;
}
