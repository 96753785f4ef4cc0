// The image size command against the resampler calls it is made of: Init and
// redo of a 6000 x 4000 document of four layers (two with masks), doubled
// and halved with bicubic interpolation, timed beside the same
// BicubicTransformImage calls made directly (baseline); undo from data in
// memory set against a Clone of the pixels it puts back; the time until the
// pushed command's data is on disk and the size of its file.
#include "BenchSupport.h"
#include "ImageSizeCommand.h"
#include "ImageSizeCommandData.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLResample.h"
#include "KeloUndoStack.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>

namespace
{
using SizeBenchImage = KLDocumentInterface::Image;
using SizeClock = std::chrono::steady_clock;

constexpr int SizeWidth = 6000;
constexpr int SizeHeight = 4000;

// Data that tells when the stack's job has written it out and freed it.
class SizeTimedData : public ImageSizeCommandData
{
public:
    void ReleaseSerializeData() override
    {
        ImageSizeCommandData::ReleaseSerializeData();
        released = SizeClock::now();
        freed.release();
    }

    void WaitFreed()
    {
        while (!freed.tryAcquire(1, 5))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    SizeClock::time_point released;
    QSemaphore freed;
};

void ImageSizeRedo(benchmark::State& state)
{
    const QSize newSize(int(SizeWidth * state.range(0) / 100), int(SizeHeight * state.range(0) / 100));
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(QSize(SizeWidth, SizeHeight));
    // The pixels the command scales: four layers and two masks.
    QList<SizeBenchImage> pixels;
    for (uint index = 1; index <= 4; ++index)
    {
        pixels << BenchPhoto(SizeWidth, SizeHeight, index);
        document->AddLayer(QStringLiteral("Layer"), pixels.last());
        if (index <= 2)
        {
            pixels << BenchPhoto(SizeWidth, SizeHeight, index + 10);
            document->CreateMask(index, pixels.last(), true);
        }
    }
    const QTransform scale = QTransform::fromScale(double(newSize.width()) / SizeWidth,
                                                   double(newSize.height()) / SizeHeight);
    QTemporaryDir folder;
    double command = 0;
    double baseline = 0;
    double undo = 0;
    double clone = 0;
    double onDisk = 0;
    double fileBytes = 0;
    for (auto _ : state)
    {
        {
            // The results are held until all are made, as the document holds
            // the command's: beyond the tile store's memory pool both then
            // pay the same swapping.
            QList<SizeBenchImage> results;
            baseline += BenchTimeMs([&] {
                for (const SizeBenchImage& image : pixels)
                {
                    const QRect r = scale.mapRect(image.GetRect());
                    SizeBenchImage scaled(unsigned(r.width()), unsigned(r.height()));
                    BicubicTransformImage(image, scale, scaled, QRect());
                    results << scaled;
                }
            });
            benchmark::DoNotOptimize(results);
        }
        // The undo data in memory, for the undo below.
        ImageSizeCommandData memory;
        memory.Init(document, document->GetSize(), 72, newSize, 72, true, ImageSizeCommandData::Bicubic);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(folder.path()));
        auto* data = new SizeTimedData;
        const SizeClock::time_point start = SizeClock::now();
        data->Init(document, document->GetSize(), 72, newSize, 72, true, ImageSizeCommandData::Bicubic);
        auto* step = new ImageSizeCommand(document);
        step->SetCommandData(data);
        step->setText(QStringLiteral("Resize image"));
        stack.push(step);
        command += BenchMs(SizeClock::now() - start);
        data->WaitFreed();
        onDisk += BenchMs(data->released - start);
        fileBytes += double(BenchUndoFileBytes(folder.path()));
        ImageSizeCommand direct(document);
        undo += BenchTimeMs([&] { direct.undoExec(&memory); });
        clone += BenchTimeMs([&] {
            for (const SizeBenchImage& image : pixels)
                benchmark::DoNotOptimize(image.Clone());
        });
    }
    const double n = double(state.iterations());
    state.counters["init+redo ms"] = command / n;
    state.counters["baseline ms"] = baseline / n;
    state.counters["redo/baseline"] = command / baseline;
    state.counters["undo ms"] = undo / n;
    state.counters["undo/clone"] = undo / clone;
    state.counters["on disk ms"] = onDisk / n;
    state.counters["file MB"] = fileBytes / n / 1e6;
    KLDocumentFactory::Instance()->Release(document);
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    BenchTileStore store;
    KLDocumentFactory::InitInstance();
    benchmark::RegisterBenchmark("ImageSize/4x6000x4000/doubled", ImageSizeRedo)
        ->Arg(200)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("ImageSize/4x6000x4000/halved", ImageSizeRedo)
        ->Arg(50)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
    RunBenchmarks(argc, argv);
    KLDocumentFactory::ReleaseInstance();
    return 0;
}
