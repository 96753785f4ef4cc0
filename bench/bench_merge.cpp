// Flattening ten 6000 x 4000 photo-like layers through the command factory's
// merge (composition, removal of the layers and insertion of the result,
// pushed on an undo stack) against composing the same list with
// KLComposeHelper::ComposeLayers in the same run (baseline). Also reports the
// time until the stack's data job has written the merge to disk (the thread
// pool idle again) and the size of the undo data files.
#include "BenchSupport.h"
#include "ChangeCommandHelper.h"
#include "KLComposeHelper.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KeloUndoStack.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>

namespace
{
using MergeBenchImage = KLDocumentInterface::Image;
using MergeClock = std::chrono::steady_clock;

constexpr int MergeWidth = 6000;
constexpr int MergeHeight = 4000;
constexpr unsigned int MergeLayers = 10;

// Two rounds, because the events delivered after the first wait may start new pool jobs, which the
// second round then waits for.
void MergeWaitForPool()
{
    for (int round = 0; round < 2; ++round)
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

void Flatten(benchmark::State& state)
{
    QList<MergeBenchImage> layers;
    for (quint32 index = 1; index <= MergeLayers; ++index)
        layers << BenchPhoto(MergeWidth, MergeHeight, index);
    // The same layer numbers in opposite orders: three layers would give 1, 2, 3 in all and 3, 2,
    // 1 in bottomFirst.
    QList<unsigned int> all;
    QList<unsigned int> bottomFirst;
    for (unsigned int index = 1; index <= MergeLayers; ++index)
    {
        all << index;
        bottomFirst.prepend(index);
    }
    QTemporaryDir folder;
    double merge = 0;
    double baseline = 0;
    double onDisk = 0;
    double fileBytes = 0;
    for (auto _ : state)
    {
        // The merge replaces the document's layers, so each iteration builds a new document; the
        // pictures are made once, before the loop.
        KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->SetSize(QSize(MergeWidth, MergeHeight));
        // Even indices are opaque and odd ones have opacity 0.6, so five of the ten layers need
        // real blending.
        for (int i = 0; i < layers.size(); ++i)
            document->AddLayer(QStringLiteral("Layer"), layers.at(i), QPoint(), 0, i % 2 ? 0.6 : 1.0, 1);
        // Work started by adding the layers must end here, or it would compete with the baseline's
        // composition.
        MergeWaitForPool();
        {
            const MergeClock::time_point start = MergeClock::now();
            MergeBenchImage image;
            benchmark::DoNotOptimize(KLComposeHelper::ComposeLayers(image, bottomFirst, document));
            baseline += BenchMs(MergeClock::now() - start);
        }
        {
            KLDocumentModel model;
            model.SetDocument(document);
            KeloUndoStack stack(nullptr);
            stack.setTemporaryFolder(QDir(folder.path()));
            const MergeClock::time_point start = MergeClock::now();
            // SkipWithError does not leave the loop body, so the waits and the document's release
            // below still run after a refusal.
            if (!ChangeCommandHelper::MakeMergeCommand(all, nullptr, &model, &stack))
                state.SkipWithError("The merge was refused.");
            merge += BenchMs(MergeClock::now() - start);
            MergeWaitForPool();
            // Counted from the same start as merge, so it includes it: a 300 ms merge with 500 ms
            // of further writing gives 800.
            onDisk += BenchMs(MergeClock::now() - start);
            // Read once the pool is idle and before the stack is cleared, while the undo data is
            // still in use.
            fileBytes += double(BenchUndoFileBytes(folder.path()));
            stack.clear();
            MergeWaitForPool();
            model.SetDocument(nullptr);
        }
        KLDocumentFactory::Instance()->Release(document);
    }
    const double n = double(state.iterations());
    state.counters["merge ms"] = merge / n;
    state.counters["baseline ms"] = baseline / n;
    // Both are sums over the same iterations, so the count cancels out.
    state.counters["merge/baseline"] = merge / baseline;
    state.counters["on disk ms"] = onDisk / n;
    state.counters["file MB"] = fileBytes / n / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    BenchTileStore store;
    KLDocumentFactory::InitInstance();
    // The reported real time also covers building the document and the waits; the counters carry
    // the separate measurements.
    benchmark::RegisterBenchmark("Flatten/10x6000x4000", Flatten)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
    RunBenchmarks(argc, argv);
    KLDocumentFactory::ReleaseInstance();
    return 0;
}
