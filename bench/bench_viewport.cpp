// The viewport's latency: from a document's CompositionChanged (the whole
// document, and 256 x 256 pixels in the middle of the view) to the
// viewport's ScreenChanged, for a 1920 x 1080 view of a 10000 x 10000 document
// of 20 layers (copies of one noise picture sharing their tiles) at scales
// 0.05, 1 and 4. Beside it in every iteration, the baseline: one
// QPainter::drawImage of a 1920 x 1080 frame. The counters give the
// milliseconds of both and their ratio.
#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLViewport.h"

#include <QtCore/QEventLoop>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int Side = 10000;
constexpr int LayerCount = 20;
const QSize View(1920, 1080);

KLDocumentInterface* g_document = nullptr;

// Delivers the results of the pool's jobs until none is left. The pool's
// threads stay alive (waitForDone would end them, and every next job would
// pay for a new thread).
void DrainPool()
{
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (QThreadPool::globalInstance()->activeThreadCount() > 0);
    QCoreApplication::processEvents();
}

KLDocumentInterface* MakeDocument()
{
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    // The plain composite is what the updates below announce.
    document->EnableStyle(false);
    document->SetSize(QSize(Side, Side));
    const BenchImage noise = BenchNoise(Side, Side, 7, 0xFF000000u);
    for (int i = 0; i < LayerCount; ++i)
        document->AddLayer(QStringLiteral("Layer %1").arg(i + 1), noise);
    while (document->IsInBlending() || document->GetStyleState())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    DrainPool();
    return document;
}

// Waits for the next picture of the viewport.
void WaitForScreen(KLViewport& viewport)
{
    QEventLoop loop;
    QObject::connect(&viewport, &KLViewport::ScreenChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

// The viewport's top-left in scaled-document coordinates: centred where the
// document is smaller than the view, else in the middle of the document.
QPoint Position(double scale)
{
    const int scaled = int(std::trunc(Side * scale + 0.5));
    return QPoint(scaled / 2 - View.width() / 2, scaled / 2 - View.height() / 2);
}

void Latency(benchmark::State& state, double scale, bool whole)
{
    KLViewport viewport;
    viewport.SetDocument(g_document);
    viewport.Resize(View.width(), View.height());
    const QPoint position = Position(scale);
    viewport.Scale(scale, position);
    WaitForScreen(viewport);
    DrainPool();
    // 256 x 256 document pixels around the document point at the view's centre.
    const QPointF centre = (QPointF(position) + QPointF(View.width(), View.height()) / 2.0) / scale;
    const QRect rect = whole ? QRect() : QRect(centre.toPoint() - QPoint(128, 128), QSize(256, 256));

    QImage frame(View, QImage::Format_ARGB32_Premultiplied);
    frame.fill(0xFF336699u);
    QImage target(View, QImage::Format_ARGB32_Premultiplied);
    Clock::duration viewTime{};
    Clock::duration baselineTime{};
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        emit g_document->CompositionChanged(rect);
        WaitForScreen(viewport);
        viewTime += Clock::now() - start;
        benchmark::DoNotOptimize(viewport.Screen().cacheKey());
        DrainPool();

        start = Clock::now();
        {
            QPainter painter(&target);
            painter.drawImage(QPoint(0, 0), frame);
        }
        baselineTime += Clock::now() - start;
        benchmark::DoNotOptimize(target.constBits());
    }
    const double n = double(state.iterations());
    state.counters["viewport ms"] = BenchMs(viewTime) / n;
    state.counters["drawImage ms"] = BenchMs(baselineTime) / n;
    state.counters["viewport/drawImage"] = BenchMs(viewTime) / BenchMs(baselineTime);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    {
        BenchTileStore store;
        KLDocumentFactory::InitInstance();
        g_document = MakeDocument();
        for (double scale : {0.05, 1.0, 4.0})
        {
            for (bool whole : {true, false})
            {
                const std::string name = std::string("CompositionToScreen_1920x1080/scale_") +
                                         QString::number(scale).toStdString() + (whole ? "/whole" : "/256x256");
                benchmark::RegisterBenchmark(name.c_str(),
                                             [scale, whole](benchmark::State& state) { Latency(state, scale, whole); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(20);
            }
        }
        RunBenchmarks(argc, argv);
        KLDocumentFactory::Instance()->Release(g_document);
        KLDocumentFactory::ReleaseInstance();
    }
    return 0;
}
