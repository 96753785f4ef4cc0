// The selection, transform and crop commands against the image calls they are
// made of. Each benchmark times the command's redo and, in the same run, the
// same FillPath, BlendOn, resampler and Copy calls made directly (baseline);
// undo from data in memory is set against a Clone of the pixels it puts back.
// The transform and crop benchmarks also push the command on an undo stack
// and report the time until its data is on disk and the file's size.
#include "BenchSupport.h"
#include "CropCommand.h"
#include "CropCommandData.h"
#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDrawHelpers.h"
#include "KLResample.h"
#include "KLSelectionMaskHelper.h"
#include "KeloUndoStack.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"
#include "TransformCommand.h"
#include "TransformCommandData.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtGui/QBrush>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>

namespace
{
using CanvasImage = KLDocumentInterface::Image;
using Clock = std::chrono::steady_clock;

// Data that tells when the stack's job has written it and freed its payload.
template <class Data>
class Timed : public Data
{
public:
    // Runs the real release first, then notes the time, and signals last. The waiting thread reads
    // the time once the semaphore lets it through, so the time must be written before the signal.
    void ReleaseSerializeData() override
    {
        Data::ReleaseSerializeData();
        released = Clock::now();
        freed.release();
    }

    // Waits in slices of 5 ms and handles this thread's events in between, so work queued to it
    // can go on while the data is being written. There is no time limit: it returns only if
    // ReleaseSerializeData is called, and it uses up one signal per call.
    void WaitFreed()
    {
        while (!freed.tryAcquire(1, 5))
            QCoreApplication::processEvents();
        // Handles what was queued just before the signal, so the caller goes on with those events
        // done.
        QCoreApplication::processEvents();
    }

    // Meaningful only after WaitFreed has returned.
    Clock::time_point released;
    QSemaphore freed;
};

// The caller gives the document back through the factory's Release.
KLDocumentInterface* NewDocument(const QSize& size)
{
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(size);
    return document;
}

// --- Selection --------------------------------------------------------------

constexpr int SelectionSide = 10000;

// The fractional origin makes the callers' conversion to whole pixels count: the bounds (4000.5,
// 5000.25, 300, 200) become the rectangle (4000, 5000, 300, 200).
QPainterPath SmallEllipse()
{
    QPainterPath shape;
    shape.addEllipse(QRectF(4000.5, 5000.25, 300, 200));
    return shape;
}

// The direct calls of each operation, as the command makes them.
void SelectionBaseline(SelectionCommandData::LogicalOp op, const CanvasImage& mask, const QRect& s)
{
    const QPainterPath shape = SmallEllipse();
    const QRectF r = shape.boundingRect();
    const QBrush black(QColor(0, 0, 0, 255));
    switch (op)
    {
    case SelectionCommandData::Replace:
    {
        // The new mask is just as large as the ellipse, and the path is moved so that its bounds
        // start at (0, 0); the old mask is not read at all.
        CanvasImage n(unsigned(r.width()), unsigned(r.height()));
        FillPath(n, QPainter::CompositionMode_Source, shape.translated(-r.topLeft()), black);
        benchmark::DoNotOptimize(n);
        break;
    }
    case SelectionCommandData::Add:
    {
        // The result must hold both areas. With the 10000 x 10000 mask of SelectionRedo the union
        // is the whole mask, so this case copies all of it for a small ellipse.
        const QRect u = QRect(int(r.x()), int(r.y()), int(r.width()), int(r.height())) | s;
        CanvasImage n(unsigned(u.width()), unsigned(u.height()));
        // The old mask goes in first; in Source mode it would overwrite the ellipse if it came
        // second.
        BlendOn(mask, mask.GetRect(), KLBlendMode::Source, n, s.translated(-u.topLeft()), 1.0, false);
        FillPath(n, QPainter::CompositionMode_Source, shape.translated(-u.topLeft()), black);
        benchmark::DoNotOptimize(n);
        break;
    }
    case SelectionCommandData::Intersect:
    {
        // Nothing outside the overlap can stay selected, so the work shrinks to that rectangle:
        // 300 x 200 pixels for the full mask.
        const QRect i = QRect(int(r.x()), int(r.y()), int(r.width()), int(r.height())) & s;
        CanvasImage n(unsigned(i.width()), unsigned(i.height()));
        FillPath(n, QPainter::CompositionMode_Source, shape.translated(-i.topLeft()), black);
        // The overlap is in document coordinates; subtracting the old mask's corner gives the
        // place to read in that mask, while the new image starts at the overlap's own corner.
        BlendOn(mask, i.translated(-s.topLeft()), KLBlendMode::SourceAndDestination, n, n.GetRect(), 1.0, false);
        benchmark::DoNotOptimize(KLSelectionMaskHelper::GetSelectionBoundRect(n));
        break;
    }
    case SelectionCommandData::Subtract:
    {
        CanvasImage n = mask;
        // Source mode writes the brush's alpha of 0 over the mask. With ordinary blending a
        // transparent brush would leave it unchanged.
        FillPath(n, QPainter::CompositionMode_Source, shape.translated(-s.topLeft()), QBrush(QColor(0, 0, 0, 0)));
        // Removing an area can shrink the selection, so the remaining bounds are found by scanning
        // the mask.
        benchmark::DoNotOptimize(KLSelectionMaskHelper::GetSelectionBoundRect(n));
        break;
    }
    }
}

void SelectionRedo(benchmark::State& state)
{
    const auto op = SelectionCommandData::LogicalOp(state.range(0));
    KLDocumentInterface* document = NewDocument(QSize(SelectionSide, SelectionSide));
    CanvasImage full(SelectionSide, SelectionSide);
    full.Fill(KLRGBA32i(0xFF000000u));
    SelectionCommand command(document);
    double redo = 0;
    double baseline = 0;
    double undo = 0;
    double clone = 0;
    double endEdit = 0;
    for (auto _ : state)
    {
        // Puts the full mask back, so every iteration starts from the same selection whatever the
        // last undo left.
        document->SetSelectionMask(full, QPoint(0, 0));
        // The document's own scan that every selection step ends with.
        endEdit += BenchTimeMs([&] { document->EndEditSelection(); });
        SelectionCommandData data;
        data.SetSelectionOp(op);
        data.SetSelectionGeometry(SmallEllipse());
        // The undo data has to be taken before redoExec replaces the mask.
        data.SetUndoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask());
        baseline += BenchTimeMs([&] { SelectionBaseline(op, full, QRect(0, 0, SelectionSide, SelectionSide)); });
        // Redo and undo run directly on the command with no undo stack, so no file writing enters
        // these times. Undo must follow redo, as it puts back what that replaced.
        redo += BenchTimeMs([&] { command.redoExec(&data); });
        undo += BenchTimeMs([&] { command.undoExec(&data); });
        clone += BenchTimeMs([&] { benchmark::DoNotOptimize(full.Clone()); });
    }
    const double n = double(state.iterations());
    state.counters["redo ms"] = redo / n;
    state.counters["baseline ms"] = baseline / n;
    // Both terms are sums over the same iterations, so the count cancels and no averaging is
    // needed.
    state.counters["redo/baseline"] = redo / baseline;
    state.counters["undo ms"] = undo / n;
    state.counters["undo/clone"] = undo / clone;
    state.counters["end edit ms"] = endEdit / n;
    KLDocumentFactory::Instance()->Release(document);
}

// --- Transform --------------------------------------------------------------

constexpr int LayerWidth = 6000;
constexpr int LayerHeight = 4000;

void TransformLayers(benchmark::State& state)
{
    KLDocumentInterface* document = NewDocument(QSize(LayerWidth, LayerHeight));
    QList<CanvasImage> layers;
    // The document's layers are numbered from 1 and the list from 0, hence the index less one
    // further down.
    for (uint index = 1; index <= 4; ++index)
    {
        layers << BenchPhoto(LayerWidth, LayerHeight, index);
        document->AddLayer(QStringLiteral("Layer"), layers.last());
        CanvasImage mask(LayerWidth, LayerHeight);
        mask.Fill(KLRGBA32i(0xFF000000u));
        // Each layer also gets a fully opaque mask of its own size; the baseline below resamples
        // the pictures only.
        document->CreateMask(index, mask, true);
    }
    QTransform rotation;
    rotation.rotate(30);
    QTemporaryDir folder;
    double redo = 0;
    double baseline = 0;
    double undo = 0;
    double clone = 0;
    double onDisk = 0;
    double fileBytes = 0;
    for (auto _ : state)
    {
        baseline += BenchTimeMs([&] {
            for (const CanvasImage& layer : layers)
            {
                // Rotating 6000 x 4000 by 30 degrees gives bounds of about 7196.2 x 6464.1,
                // starting at x = -2000. The image is cut to 7196 x 6464, and the translation
                // applied after the rotation moves the result to (0, 0).
                const QRectF r = rotation.mapRect(QRectF(0, 0, LayerWidth, LayerHeight));
                CanvasImage n(unsigned(r.width()), unsigned(r.height()));
                BicubicTransformImage(layer, rotation * QTransform::fromTranslate(-r.x(), -r.y()), n, QRect());
                benchmark::DoNotOptimize(n);
            }
        });
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(folder.path()));
        // Handed to the command below but still read through this pointer after the push, for the
        // wait and the time on disk, so that must happen while the stack is alive.
        auto* data = new Timed<TransformCommandData>;
        for (uint index = 1; index <= 4; ++index)
            data->SetUndoLayerImage(index, layers.at(int(index) - 1), QPoint(0, 0));
        data->SetTransform(rotation);
        auto* command = new TransformCommand(document, false);
        command->SetCommandData(data);
        command->setText(QStringLiteral("Transform"));
        const Clock::time_point start = Clock::now();
        stack.push(command);
        // Taken straight after the push, so this is the time the caller is held up; the time on
        // disk runs from the same start and includes it.
        redo += BenchMs(Clock::now() - start);
        data->WaitFreed();
        onDisk += BenchMs(data->released - start);
        // The size is read after the wait, when the data has been written.
        fileBytes += double(BenchUndoFileBytes(folder.path()));
        // Undo of the data in memory (the stack's undo would first read it
        // back from its file).
        TransformCommandData memory;
        for (uint index = 1; index <= 4; ++index)
            memory.SetUndoLayerImage(index, layers.at(int(index) - 1), QPoint(0, 0));
        TransformCommand direct(document, false);
        // The push has left the layers transformed, so this undo has real work to do: it puts the
        // four original pictures back.
        undo += BenchTimeMs([&] { direct.undoExec(&memory); });
        clone += BenchTimeMs([&] {
            for (const CanvasImage& layer : layers)
                benchmark::DoNotOptimize(layer.Clone());
        });
    }
    const double n = double(state.iterations());
    state.counters["redo ms"] = redo / n;
    state.counters["baseline ms"] = baseline / n;
    state.counters["redo/baseline"] = redo / baseline;
    state.counters["undo ms"] = undo / n;
    state.counters["undo/clone"] = undo / clone;
    state.counters["on disk ms"] = onDisk / n;
    state.counters["file MB"] = fileBytes / n / 1e6;
    KLDocumentFactory::Instance()->Release(document);
}

// --- Crop -------------------------------------------------------------------

void CropLayers(benchmark::State& state)
{
    const QSize canvas(4000, 3000);
    // The crop window starts at (1000, 500) in the old canvas, so the content moves by the
    // opposite amount.
    const QTransform shift = QTransform::fromTranslate(-1000, -500);
    QList<CanvasImage> layers;
    for (quint32 index = 1; index <= 10; ++index)
        layers << BenchPhoto(LayerWidth, LayerHeight, index);
    QTemporaryDir folder;
    double redo = 0;
    double baseline = 0;
    double undo = 0;
    double clone = 0;
    double onDisk = 0;
    double fileBytes = 0;
    for (auto _ : state)
    {
        baseline += BenchTimeMs([&] {
            for (const CanvasImage& layer : layers)
            {
                // The bounds start at (-1000, -500), and moving them back cancels the shift, so
                // the resampler copies the layer in place. The Copy then takes x 1000 to 4999 and
                // y 500 to 3499, which lies inside the 6000 x 4000 layer.
                const QRectF r = shift.mapRect(QRectF(0, 0, LayerWidth, LayerHeight));
                CanvasImage n(unsigned(r.width()), unsigned(r.height()));
                NearestNeighbourTransformImage(layer, shift * QTransform::fromTranslate(-r.x(), -r.y()), n, QRect());
                benchmark::DoNotOptimize(n.Copy(QRect(QPoint(1000, 500), canvas)));
            }
        });
        KLDocumentInterface* document = NewDocument(QSize(LayerWidth, LayerHeight));
        for (const CanvasImage& layer : layers)
            document->AddLayer(QStringLiteral("Layer"), layer);
        auto* data = new Timed<CropCommandData>;
        // Read before the push, while the document still has its old size.
        data->SetUndoCanvasSize(document->GetSize());
        data->SetRedoData(shift, canvas, false, false);
        for (uint index = 1; index <= 10; ++index)
            data->SetUndoLayerData(index, QRect(0, 0, LayerWidth, LayerHeight), layers.at(int(index) - 1), false,
                                   QRect(), CanvasImage());
        {
            // The block ends the stack's life before the document is released below, because the
            // command on it was made for that document.
            KeloUndoStack stack(nullptr);
            stack.setTemporaryFolder(QDir(folder.path()));
            auto* command = new CropCommand(document);
            command->SetCommandData(data);
            command->setText(QStringLiteral("Crop"));
            const Clock::time_point start = Clock::now();
            stack.push(command);
            redo += BenchMs(Clock::now() - start);
            data->WaitFreed();
            onDisk += BenchMs(data->released - start);
            fileBytes += double(BenchUndoFileBytes(folder.path()));
            // A second set of undo data that never goes on the stack, so the timed undo works from
            // memory and not from the file.
            CropCommandData memory;
            memory.SetUndoCanvasSize(QSize(LayerWidth, LayerHeight));
            for (uint index = 1; index <= 10; ++index)
                memory.SetUndoLayerData(index, QRect(0, 0, LayerWidth, LayerHeight), layers.at(int(index) - 1),
                                        false, QRect(), CanvasImage());
            CropCommand direct(document);
            undo += BenchTimeMs([&] { direct.undoExec(&memory); });
            clone += BenchTimeMs([&] {
                for (const CanvasImage& layer : layers)
                    benchmark::DoNotOptimize(layer.Clone());
            });
        }
        KLDocumentFactory::Instance()->Release(document);
    }
    const double n = double(state.iterations());
    state.counters["redo ms"] = redo / n;
    state.counters["baseline ms"] = baseline / n;
    state.counters["redo/baseline"] = redo / baseline;
    state.counters["undo ms"] = undo / n;
    state.counters["undo/clone"] = undo / clone;
    state.counters["on disk ms"] = onDisk / n;
    state.counters["file MB"] = fileBytes / n / 1e6;
}
} // namespace

// The application object comes first because WaitFreed processes events. The tile store is made
// before the factory and outlives it.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    BenchTileStore store;
    KLDocumentFactory::InitInstance();
    // The position of a name is passed on as the LogicalOp value, so this list must keep the order
    // of that enum or the results get the wrong labels.
    const char* names[] = {"Add", "Intersect", "Subtract", "Replace"};
    for (int op = 0; op < 4; ++op)
        benchmark::RegisterBenchmark((QByteArray("SelectionRedo/10000x10000/") + names[op]).constData(),
                                     SelectionRedo)
            ->Arg(op)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    // The name is only a label: the sizes, layer count and angle are set inside the function and
    // have to be changed in both places.
    benchmark::RegisterBenchmark("TransformLayers/4x6000x4000/30deg", TransformLayers)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
    benchmark::RegisterBenchmark("CropLayers/10x6000x4000/4000x3000", CropLayers)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
    // Runs what has been registered so far, so it has to come after the registrations and before
    // the factory is released.
    RunBenchmarks(argc, argv);
    KLDocumentFactory::ReleaseInstance();
    return 0;
}
