// Refreshing every thumbnail of a 6000 x 4000 document of 20 layers, five of
// them with masks, through the layers model (a change of the working profile
// re-renders every layer and mask thumbnail and both document pictures),
// against the same document calls run directly by QtConcurrent::mapped
// (baseline). Each iteration times both; the counters give the milliseconds
// of each and their ratio.
#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "VNCMSManager.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int LayerCount = 20;
// The layer thumbnail size of a 3:2 canvas and the document thumbnail box.
const QSize LayerThumbnail(128, 85);
const QSize DocumentThumbnail(196, 196);

// Two photographs shared by the layers (tiles are shared copy-on-write, so
// the whole document fits the tile store's memory); every fourth layer has
// a mask.
KLDocumentInterface* MakeDocument()
{
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(QSize(Width, Height));
    const BenchImage photos[2] = {BenchPhoto(Width, Height, 1), BenchPhoto(Width, Height, 77)};
    for (int i = 0; i < LayerCount; ++i)
        document->AddLayer(QStringLiteral("Layer %1").arg(i + 1), photos[i % 2]);
    for (uint index = 1; index <= LayerCount; index += 4)
        document->CreateMask(index, photos[index % 2], true);
    return document;
}

// Runs the pool's jobs and delivers their results and finish signals until
// no job is left: the model's further jobs start from those signals.
void DrainPool()
{
    do
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    } while (QThreadPool::globalInstance()->activeThreadCount() > 0);
}

void SettleDocument(KLDocumentInterface* document)
{
    while (document->IsInBlending() || document->IsStylizing())
    {
        QThreadPool::globalInstance()->waitForDone(10);
        QCoreApplication::processEvents();
    }
    DrainPool();
}

// The calls the model's four jobs make, as one list for QtConcurrent::mapped.
QList<std::function<QImage()>> DirectCalls(const KLDocumentInterface* document)
{
    QList<std::function<QImage()>> calls;
    for (uint index = 1; index <= LayerCount; ++index)
    {
        const QString uid = document->GetLayerUID(index);
        calls << [document, uid] { return document->MakeLayerThumbnail(uid, LayerThumbnail, false); };
        calls << [document, uid] { return document->MakeMaskThumbnail(uid, LayerThumbnail); };
    }
    const QString composite = document->GetLayerUID(0);
    calls << [document, composite] { return document->MakeLayerThumbnail(composite, DocumentThumbnail, true); };
    calls << [document] { return document->MakeDocumentThumbnail(LayerThumbnail, true); };
    return calls;
}

QImage RunCall(const std::function<QImage()>& call)
{
    return call();
}

void RefreshAll(benchmark::State& state)
{
    KLDocumentInterface* document = MakeDocument();
    SettleDocument(document);
    KLDocumentModel model;
    model.SetDocument(document);
    DrainPool();
    const QList<std::function<QImage()>> calls = DirectCalls(document);
    VNCMSManager* manager = VNCMSManager::GetInstance();

    Clock::duration modelTime{};
    Clock::duration baselineTime{};
    int working = 0;
    for (auto _ : state)
    {
        // Both working indexes name no profile: the transform stays empty, as
        // in the baseline, and every change re-renders everything.
        working = 1 - working;
        Clock::time_point start = Clock::now();
        manager->SetWorkingRGBIndex(working);
        DrainPool();
        modelTime += Clock::now() - start;

        start = Clock::now();
        QFuture<QImage> pictures = QtConcurrent::mapped(calls, RunCall);
        pictures.waitForFinished();
        benchmark::DoNotOptimize(pictures.resultAt(0));
        baselineTime += Clock::now() - start;
    }
    const double n = double(state.iterations());
    state.counters["model ms"] = BenchMs(modelTime) / n;
    state.counters["baseline ms"] = BenchMs(baselineTime) / n;
    state.counters["model/baseline"] = BenchMs(modelTime) / BenchMs(baselineTime);
    model.SetDocument(nullptr);
    KLDocumentFactory::Instance()->Release(document);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    {
        BenchTileStore store;
        KLDocumentFactory::InitInstance();
        QTemporaryDir noProfiles;
        VNCMSManager::InitInstance(noProfiles.path());
        benchmark::RegisterBenchmark("RefreshAllThumbnails_6000x4000_20_layers", RefreshAll)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        RunBenchmarks(argc, argv);
        VNCMSManager::ReleaseInstance();
        KLDocumentFactory::ReleaseInstance();
    }
    return 0;
}
