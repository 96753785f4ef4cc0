// Recomposition of a 6000 x 4000 document of ten layers (mixed blend modes,
// two of them through masks) by its blending thread: the whole canvas, and a
// 256 x 256 rectangle, timed from the request to the reported change
// (megapixels per second and the latency of the small rectangle), and the
// synchronous composition of a new image for comparison.
#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLImage"

#include <QtCore/QEventLoop>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using Image = KLDocumentInterface::Image;
using Clock = std::chrono::steady_clock;

constexpr int Width = 6000;
constexpr int Height = 4000;
// Blend indexes of the ten layers, top first: normal and the mapped modes.
const uint BlendIndexes[] = {0, 1, 4, 0, 6, 32, 9, 0, 3, 0};

KLDocumentInterface* MakeDocument()
{
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(QSize(Width, Height));
    for (int i = 0; i < 10; ++i)
    {
        const bool bottom = i == 9;
        document->AddLayer(QStringLiteral("Layer %1").arg(i), BenchNoise(Width, Height, quint32(i + 1), bottom ? 0xFF000000u : 0u),
                           QPoint(), BlendIndexes[i], bottom ? 1.0 : 0.8, uint(i + 1));
    }
    document->CreateMask(2, BenchNoise(Width, Height, 101, 0), true);
    document->CreateMask(5, BenchNoise(Width - 500, Height - 300, 102, 0), false);
    document->SetMaskOffset(5, QPoint(250, 150));
    return document;
}

KLDocumentInterface* Document()
{
    static KLDocumentInterface* document = MakeDocument();
    return document;
}

// Asks for a composition of rect and waits for its report and for the style
// pass after it, so that every run starts on an idle thread; returns the
// seconds until the composite was reported.
double RecomposeAndWait(KLDocumentInterface* document, const QRect& rect)
{
    QEventLoop loop;
    Clock::time_point composed;
    QObject::connect(document, &KLDocumentInterface::CompositionChanged, &loop,
                     [&] { composed = Clock::now(); });
    QObject::connect(document, &KLDocumentInterface::StyledCompositionChanged, &loop, &QEventLoop::quit);
    const Clock::time_point start = Clock::now();
    document->Recompose(rect);
    loop.exec();
    return std::chrono::duration<double>(composed - start).count();
}

void Recompose(benchmark::State& state, QRect rect)
{
    KLDocumentInterface* document = Document();
    RecomposeAndWait(document, rect);
    const QRect area = rect.isNull() ? QRect(0, 0, Width, Height) : rect;
    for (auto _ : state)
        state.SetIterationTime(RecomposeAndWait(document, rect));
    state.counters["MPixel/s"] = benchmark::Counter(double(area.width()) * area.height() / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void ComposeImage(benchmark::State& state)
{
    KLDocumentInterface* document = Document();
    for (auto _ : state)
        benchmark::DoNotOptimize(document->ComposeImage());
    state.counters["MPixel/s"] =
        benchmark::Counter(double(Width) * Height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    {
        BenchTileStore store;
        KLDocumentFactory::InitInstance();
        benchmark::RegisterBenchmark("Recompose_whole_6000x4000_10_layers", Recompose, QRect())
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Recompose_rect_256x256", Recompose, QRect(2900, 1900, 256, 256))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("ComposeImage_6000x4000_10_layers", ComposeImage)->Unit(benchmark::kMillisecond);
        RunBenchmarks(argc, argv);
        for (KLDocumentInterface* document : KLDocumentFactory::Instance()->CreatedDocuments())
            KLDocumentFactory::Instance()->Release(document);
        KLDocumentFactory::ReleaseInstance();
    }
    return 0;
}
