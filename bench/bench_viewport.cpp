// The viewport's frame time for a 1920 x 1080 view of a 6000 x 4000 document
// of 5 photo-like layers at scales 1, 0.5, 0.25, 0.1 and 0.05: from a change
// to the viewport's last ScreenChanged that the change caused (a scale also
// renders the selection screen, and every screen completion merges again),
// for three kinds of frame:
//   zoom   - the view is scaled (to the same scale and position), so the whole
//            visible part is drawn again from an unchanged composite;
//   whole  - the document announces that its whole composite changed;
//   256x256 - it announces a change of 256 x 256 pixels in the middle.
// Beside it in every iteration, the baseline: one QPainter::drawImage of a
// 1920 x 1080 frame. The counters give the milliseconds of both and their
// ratio, and the processor time all threads of the program spent on the frame
// (which a loaded machine stretches less than the wall time).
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
#include <ctime>

namespace
{
using Clock = std::chrono::steady_clock;

const QSize DocumentSize(6000, 4000);
constexpr int LayerCount = 5;
const QSize View(1920, 1080);

KLDocumentInterface* g_document = nullptr;

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

enum class Frame
{
    Zoom,
    Whole,
    Part
};

// Delivers the results of the pool's jobs until none is left, sleeping in the
// event loop between them (a tick wakes it should the last job end without an
// event), so that the waiting thread takes no core from the jobs. The pool's
// threads stay alive (waitForDone would end them, and every next job would
// pay for a new thread).
void DrainPool()
{
    QTimer tick;
    tick.start(1);
    do
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    while (QThreadPool::globalInstance()->activeThreadCount() > 0);
    QCoreApplication::processEvents();
}

KLDocumentInterface* MakeDocument()
{
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    // The plain composite is what the updates below announce.
    document->EnableStyle(false);
    document->SetSize(DocumentSize);
    for (int i = 0; i < LayerCount; ++i)
        document->AddLayer(QStringLiteral("Layer %1").arg(i + 1),
                           BenchPhoto(DocumentSize.width(), DocumentSize.height(), quint32(i + 1)));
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
    const int w = int(std::trunc(DocumentSize.width() * scale + 0.5));
    const int h = int(std::trunc(DocumentSize.height() * scale + 0.5));
    return QPoint(w / 2 - View.width() / 2, h / 2 - View.height() / 2);
}

void FrameTime(benchmark::State& state, double scale, Frame frame)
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
    const QRect rect = frame == Frame::Part ? QRect(centre.toPoint() - QPoint(128, 128), QSize(256, 256)) : QRect();

    QImage picture(View, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0xFF336699u);
    QImage target(View, QImage::Format_ARGB32_Premultiplied);
    Clock::duration viewTime{};
    Clock::duration baselineTime{};
    double cpuMs = 0.0;
    Clock::time_point shown;
    QObject::connect(&viewport, &KLViewport::ScreenChanged, [&shown] { shown = Clock::now(); });
    for (auto _ : state)
    {
        const double cpuStart = ProcessCpuMs();
        Clock::time_point start = Clock::now();
        if (frame == Frame::Zoom)
            viewport.Scale(scale, position);
        else
            emit g_document->CompositionChanged(rect);
        WaitForScreen(viewport);
        DrainPool();
        viewTime += shown - start;
        cpuMs += ProcessCpuMs() - cpuStart;
        benchmark::DoNotOptimize(viewport.Screen().cacheKey());

        start = Clock::now();
        {
            QPainter painter(&target);
            painter.drawImage(QPoint(0, 0), picture);
        }
        baselineTime += Clock::now() - start;
        benchmark::DoNotOptimize(target.constBits());
    }
    const double n = double(state.iterations());
    state.counters["viewport ms"] = BenchMs(viewTime) / n;
    state.counters["drawImage ms"] = BenchMs(baselineTime) / n;
    state.counters["viewport/drawImage"] = BenchMs(viewTime) / BenchMs(baselineTime);
    state.counters["viewport cpu ms"] = cpuMs / n;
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
        const std::pair<Frame, const char*> frames[] = {
            {Frame::Zoom, "zoom"}, {Frame::Whole, "whole"}, {Frame::Part, "256x256"}};
        for (const auto& frame : frames)
        {
            for (double scale : {1.0, 0.5, 0.25, 0.1, 0.05})
            {
                const std::string name = std::string("Frame_6000x4000x5_1920x1080/") + frame.second + "/scale_" +
                                         QString::number(scale).toStdString();
                const Frame kind = frame.first;
                benchmark::RegisterBenchmark(name.c_str(),
                                             [scale, kind](benchmark::State& state) { FrameTime(state, scale, kind); })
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
