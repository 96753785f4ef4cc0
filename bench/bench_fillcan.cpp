// The fill can on a 6000 x 4000 photograph-like layer: the layer job for a
// contiguous and a colour-range region, with and without antialiasing,
// against the same pixel operations called directly on the same images in
// the same run (the region search, the softening, the painting and the
// composition onto a copy of the layer); and the undo step's first redo
// against one composition of its rectangle onto a copy of the layer. The job
// runs on the pool as the tool runs it, the GUI thread waiting in its event
// loop; the longest stall of the GUI thread is printed beside each.
#include "BenchStallWatch.h"
#include "BenchSupport.h"
#include "KLCompositing.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDrawHelpers.h"
#include "KLFloodFillHelper.h"
#include "KLImageConvoluteAlpha.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "fillcan/FillCan_p.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

#include <chrono>

namespace
{
constexpr int kFillBenchWidth = 6000;
constexpr int kFillBenchHeight = 4000;
const QPoint kFillBenchSeed(kFillBenchWidth / 2, kFillBenchHeight / 2);
constexpr int kFillBenchTolerance = 40;
const KLRGBA32i kFillBenchMark(0xFF000000u);

constexpr double kFillBenchKernel[25] = {
    1 / 60.0, 1 / 60.0, 1 / 60.0,  1 / 60.0, 1 / 60.0, 1 / 60.0, 4 / 60.0, 4 / 60.0, 4 / 60.0,
    1 / 60.0, 1 / 60.0, 4 / 60.0,  12 / 60.0, 4 / 60.0, 1 / 60.0, 1 / 60.0, 4 / 60.0, 4 / 60.0,
    4 / 60.0, 1 / 60.0, 1 / 60.0,  1 / 60.0, 1 / 60.0, 1 / 60.0, 1 / 60.0};

double FillBenchNow()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One document of one photograph-like layer for the whole program.
struct FillBenchDocument
{
    FillBenchDocument()
    {
        KLDocumentFactory::InitInstance();
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->SetSize(QSize(kFillBenchWidth, kFillBenchHeight));
        document->AddLayer(QStringLiteral("Photo"), BenchPhoto(kFillBenchWidth, kFillBenchHeight, 7));
    }
    ~FillBenchDocument()
    {
        KLDocumentFactory::Instance()->Release(document);
        KLDocumentFactory::ReleaseInstance();
    }
    KLDocumentInterface* document = nullptr;
};

// Made in main after the tile store and released before it.
FillBenchDocument* g_fillBenchDocument = nullptr;

FillBenchDocument& FillBenchShared()
{
    return *g_fillBenchDocument;
}

FillJobData FillBenchData(bool contiguous, bool antialiasing)
{
    FillJobData data;
    data.document = FillBenchShared().document;
    data.layerIndex = 1;
    data.seed = kFillBenchSeed;
    data.tolerance = kFillBenchTolerance;
    data.contiguous = contiguous;
    data.antialiasing = antialiasing;
    data.brush = QBrush(QColor(20, 120, 220));
    return data;
}

// The job's pixel operations called one after the other on the layer.
BenchImage FillBenchDirect(const FillJobData& data)
{
    const BenchImage& layer = *FillBenchShared().document->GetLayerImage(1);
    KLRGBA32i tolerance;
    tolerance.b = tolerance.g = tolerance.r = tolerance.a = quint8(data.tolerance);
    BenchImage region(unsigned(layer.GetWidth()), unsigned(layer.GetHeight()));
    QRect bounds;
    if (data.contiguous)
        KLFloodFillHelper::FloodFill(layer, region, data.seed, tolerance, kFillBenchMark, &bounds);
    else
        KLFloodFillHelper::ColorRangeFill(layer, region, data.seed, tolerance, kFillBenchMark, &bounds);
    if (data.antialiasing)
        KLImageConvoluteAlpha(kFillBenchKernel, QSize(5, 5))(region);
    QPainterPath everything;
    everything.addRect(QRectF(region.GetRect()));
    FillPath(region, 5, everything, data.brush);
    BenchImage redo = layer;
    BlendOn(region, bounds, 0, redo, bounds, 1.0, false);
    return redo;
}

// The job on the pool, the calling thread's event loop running until it ends.
FillJobResult FillBenchRunJob(FillCanPrivate& tool, const FillJobData& data)
{
    QFutureWatcher<FillJobResult> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(&tool, &FillCanPrivate::FillLayerJob, data));
    if (!watcher.isFinished())
        loop.exec();
    return watcher.result();
}

// Each iteration runs the job and the direct operations once each.
void BM_FillLayerJob(benchmark::State& state)
{
    const FillJobData data = FillBenchData(state.range(0) != 0, state.range(1) != 0);
    FillCanPrivate tool(nullptr);
    double job = 0;
    double direct = 0;
    BenchStallWatch watch;
    for (auto _ : state)
    {
        double start = FillBenchNow();
        FillJobResult result = BenchWatched(watch, [&] { return FillBenchRunJob(tool, data); });
        job += FillBenchNow() - start;
        if (result.error != 0)
            state.SkipWithError("the fill job failed");
        benchmark::DoNotOptimize(result);
        start = FillBenchNow();
        BenchImage redo = FillBenchDirect(data);
        direct += FillBenchNow() - start;
        benchmark::DoNotOptimize(redo);
    }
    const double iterations = double(state.iterations());
    state.counters["job_ms"] = job / iterations;
    state.counters["direct_ms"] = direct / iterations;
    state.counters["ratio_to_direct"] = direct > 0 ? job / direct : 0;
    state.counters["gui_longest_stall_ms"] = watch.LongestMs();
}

// The first redo of the step writes the redo image into the layer; the
// baseline composes the same rectangle onto a copy of the layer.
void BM_FillCommitRedo(benchmark::State& state)
{
    KLDocumentInterface* document = FillBenchShared().document;
    FillCanPrivate tool(nullptr);
    const FillJobResult result = tool.FillLayerJob(FillBenchData(false, false));
    double redo = 0;
    double direct = 0;
    BenchStallWatch watch;
    for (auto _ : state)
    {
        LayerPaintCommandData data;
        data.SetUndoImage(result.undoImage, QRect());
        data.SetLayerID(uint(result.layerIndex));
        data.SetUndoGeometry(result.undoGeometry);
        data.SetRedoGeometry(result.redoGeometry);
        data.SetRedoImage(result.redoImage, QRect());
        LayerPaintCommand command(document, true);
        double start = FillBenchNow();
        BenchWatched(watch, [&] { command.redoExec(&data); });
        redo += FillBenchNow() - start;

        BenchImage copy = *document->GetLayerImage(1);
        start = FillBenchNow();
        BlendOn(result.redoImage, result.redoImage.GetRect(), 3, copy, result.redoGeometry, 1.0, false);
        direct += FillBenchNow() - start;
        benchmark::DoNotOptimize(copy);
    }
    const double iterations = double(state.iterations());
    state.counters["redo_ms"] = redo / iterations;
    state.counters["direct_ms"] = direct / iterations;
    state.counters["ratio_to_direct"] = direct > 0 ? redo / direct : 0;
    state.counters["gui_longest_stall_ms"] = watch.LongestMs();
}

BENCHMARK(BM_FillLayerJob)
    ->ArgNames({"contiguous", "antialiasing"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_FillCommitRedo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchTileStore tiles;
    {
        FillBenchDocument document;
        g_fillBenchDocument = &document;
        RunBenchmarks(argc, argv);
        g_fillBenchDocument = nullptr;
    }
    return 0;
}
