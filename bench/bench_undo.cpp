// The undo history of a full 6000 x 4000 layer change, as an adjustment makes
// it: the latency of the push, the time until the change's data is on disk
// (written and its memory freed by the background job), the size of the undo
// data file, and the latencies of undo and redo (which read the file back and
// repaint the whole layer).
#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KeloUndoStack.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>

namespace
{
using UndoImage = KLDocumentInterface::Image;
using Clock = std::chrono::steady_clock;

constexpr int Width = 6000;
constexpr int Height = 4000;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The paint data, telling when the background job has freed its payload:
// that happens once the data is complete in its file.
class TimedPaintData : public LayerPaintCommandData
{
public:
    void ReleaseSerializeData() override
    {
        LayerPaintCommandData::ReleaseSerializeData();
        released = Clock::now();
        freed.release();
    }

    Clock::time_point released;
    QSemaphore freed;
};

void WaitFreed(TimedPaintData* data)
{
    // The job's end reaches the stack through the event loop.
    while (!data->freed.tryAcquire(1, 5))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void FullLayerPaint(benchmark::State& state)
{
    KLDocumentFactory::InitInstance();
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(QSize(Width, Height));
    document->AddLayer(QStringLiteral("Background"), BenchPhoto(Width, Height, 1));
    const QRect whole(0, 0, Width, Height);
    quint32 variant = 1;
    QTemporaryDir folder;

    double push = 0;
    double onDisk = 0;
    double undo = 0;
    double redo = 0;
    double fileBytes = 0;
    for (auto _ : state)
    {
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(folder.path()));
        // The adjustment: keeps the layer's pixels, changes the layer, and
        // describes the change.
        // Only the layer and the kept pixels are in memory, as in the editor,
        // so that the tile store does not swap.
        auto* data = new TimedPaintData;
        UndoImage changed = BenchPhoto(Width, Height, ++variant);
        {
            KLDocumentLayerLockerForWrite locker(document, 1);
            UndoImage* layer = document->GetLayerImage(1);
            data->SetUndoImage(*layer, QRect());
            *layer = changed;
            data->SetRedoImage(*layer, QRect());
        }
        changed = UndoImage();
        data->SetLayerID(1);
        data->SetUndoGeometry(whole);
        data->SetRedoGeometry(whole);
        auto* command = new LayerPaintCommand(document, false);
        command->setText(QStringLiteral("Adjustment"));
        command->SetCommandData(data);

        const Clock::time_point start = Clock::now();
        stack.push(command);
        const Clock::time_point pushed = Clock::now();
        WaitFreed(data);
        push += Milliseconds(pushed - start);
        onDisk += Milliseconds(data->released - start);
        fileBytes += double(BenchUndoFileBytes(folder.path()));

        const Clock::time_point undoStart = Clock::now();
        stack.undo();
        undo += Milliseconds(Clock::now() - undoStart);
        WaitFreed(data);
        const Clock::time_point redoStart = Clock::now();
        stack.redo();
        redo += Milliseconds(Clock::now() - redoStart);
        WaitFreed(data);
    }
    const double n = double(state.iterations());
    state.counters["push ms"] = push / n;
    state.counters["on disk ms"] = onDisk / n;
    state.counters["file MB"] = fileBytes / n / 1e6;
    state.counters["undo ms"] = undo / n;
    state.counters["redo ms"] = redo / n;
    KLDocumentFactory::Instance()->Release(document);
    KLDocumentFactory::ReleaseInstance();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchTileStore store;
    benchmark::RegisterBenchmark("UndoFullLayerPaint/6000x4000", FullLayerPaint)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    RunBenchmarks(argc, argv);
    return 0;
}
