// The fill can on a 6000 x 4000 photograph-like layer, as the tool runs a
// press: the job on the pool (a contiguous and a colour-range region, with
// and without antialiasing) while the GUI thread waits in its event loop,
// then the first redo of its undo step on the GUI thread; against a memcpy
// of the layer's bytes in the same run, the GUI thread's longest stall
// printed beside. And the undo step's first redo alone against one
// composition of its rectangle onto a copy of the layer.
#include "BenchStallWatch.h"
#include "BenchSupport.h"
#include "KLCompositing.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "fillcan/FillCan_p.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtWidgets/QApplication>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kFillBenchWidth = 6000;
constexpr int kFillBenchHeight = 4000;
const QPoint kFillBenchSeed(kFillBenchWidth / 2, kFillBenchHeight / 2);
constexpr int kFillBenchTolerance = 40;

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

// The step of a job's result, as the tool records it.
struct FillBenchStep
{
    explicit FillBenchStep(const FillJobResult& result)
        : command(FillBenchShared().document, true)
    {
        data.SetUndoImage(result.undoImage, QRect());
        data.SetLayerID(uint(result.layerIndex));
        data.SetUndoGeometry(result.undoGeometry);
        data.SetRedoGeometry(result.redoGeometry);
        data.SetRedoImage(result.redoImage, QRect());
    }
    LayerPaintCommandData data;
    LayerPaintCommand command;
};

// Each iteration is one press: the job, then the first redo of its step;
// the step is undone after it, untimed, so that every press finds the same
// layer. The memcpy of the layer's bytes runs beside it.
void BM_FillGesture(benchmark::State& state)
{
    const FillJobData data = FillBenchData(state.range(0) != 0, state.range(1) != 0);
    FillCanPrivate tool(nullptr);
    const size_t bytes = size_t(kFillBenchWidth) * size_t(kFillBenchHeight) * 4;
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 2);
    double press = 0;
    double copy = 0;
    BenchStallWatch watch;
    for (auto _ : state)
    {
        std::unique_ptr<FillBenchStep> step;
        press += BenchWatched(watch, [&] {
            return BenchTimeMs([&] {
                const FillJobResult result = FillBenchRunJob(tool, data);
                if (result.error != 0)
                {
                    state.SkipWithError("the fill job failed");
                    return;
                }
                step = std::make_unique<FillBenchStep>(result);
                step->command.redoExec(&step->data);
            });
        });
        if (step)
            step->command.undoExec(&step->data);
        copy += BenchTimeMs([&] {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
        });
    }
    const double iterations = double(state.iterations());
    state.counters["press_ms"] = press / iterations;
    state.counters["memcpy_ms"] = copy / iterations;
    state.counters["ratio"] = copy > 0 ? press / copy : 0;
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

BENCHMARK(BM_FillGesture)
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
