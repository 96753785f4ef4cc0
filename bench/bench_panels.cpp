// The background jobs of the panels on a 10000 x 10000 document (one
// photo-like layer, style on), each beside the bare work it wraps, timed in
// the same iteration:
// - the histogram's count against a plain count of the same pixels in one
//   QImage (target: within 1.2x);
// - the navigator's thumbnail against ScaleImage alone into a thumbnail of
//   the same size (target: within 1.2x);
// - the magnifier at 32x in a 256 x 256 view against a bare
//   GetScaledComposition of that view (target: within 1.5x).
// The counters give the milliseconds of both and their ratio.
#include "BenchSupport.h"
#include "CameraView.h"
#include "HistogramWidget.h"
#include "KLConvertImage.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLScaleImage.h"
#include "NavigatorWidget.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int Side = 10000;
const QSize CameraViewSize(256, 256);

KLDocumentInterface* g_document = nullptr;

// The composition of the document is made and its style applied.
bool Composed(KLDocumentInterface* document)
{
    if (document->IsInBlending() || document->IsStylizing())
        return false;
    quint32 pixel = 0;
    return document->GetComposition().GetRow(Side / 2, Side / 2, &pixel, 4) && (pixel >> 24) == 0xFF;
}

KLDocumentInterface* MakeDocument()
{
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(QSize(Side, Side));
    document->AddLayer(QStringLiteral("Photo"), BenchPhoto(Side, Side, 3));
    while (!Composed(document))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    return document;
}

// Runs change and waits until the panel's job has finished and its result
// is taken.
void RunJob(QWidget& panel, const std::function<void()>& change)
{
    QFutureWatcherBase* watcher = panel.findChild<QFutureWatcherBase*>();
    QEventLoop loop;
    QObject::connect(watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    change();
    loop.exec();
}

void Report(benchmark::State& state, const char* job, Clock::duration jobTime, const char* baseline,
            Clock::duration baselineTime)
{
    const double n = double(state.iterations());
    state.counters[std::string(job) + " ms"] = BenchMs(jobTime) / n;
    state.counters[std::string(baseline) + " ms"] = BenchMs(baselineTime) / n;
    state.counters[std::string(job) + "/" + baseline] = BenchMs(jobTime) / BenchMs(baselineTime);
}

// What the histogram counts per pixel, on a plain picture.
void CountPlain(const QImage& image, std::vector<int>& counts)
{
    std::fill(counts.begin(), counts.end(), 0);
    int* red = counts.data();
    int* green = red + 256;
    int* blue = green + 256;
    int* luminance = blue + 256;
    for (int y = 0; y < image.height(); ++y)
    {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
        {
            const uchar* pixel = row + x * 4;
            ++blue[pixel[0]];
            ++green[pixel[1]];
            ++red[pixel[2]];
            ++luminance[(30 * pixel[2] + 59 * pixel[1] + 11 * pixel[0]) / 100];
        }
    }
}

void Histogram(benchmark::State& state)
{
    HistogramWidget widget;
    widget.resize(256, 100);
    widget.show();
    RunJob(widget, [&] { widget.SetDocument(g_document); });
    const QImage plain = ConvertImage<KLDocumentInterface::Image, QImage>(g_document->GetComposition());
    std::vector<int> counts(4 * 256);
    Clock::duration jobTime{};
    Clock::duration baselineTime{};
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        RunJob(widget, [&] { widget.RebuildHistogramm(); });
        jobTime += Clock::now() - start;
        benchmark::DoNotOptimize(widget.GetPixelsCount());

        start = Clock::now();
        CountPlain(plain, counts);
        baselineTime += Clock::now() - start;
        benchmark::DoNotOptimize(counts.data());
    }
    Report(state, "histogram job", jobTime, "plain count", baselineTime);
}

void Navigator(benchmark::State& state)
{
    NavigatorWidget widget;
    widget.resize(256, 200);
    widget.show();
    RunJob(widget, [&] { widget.SetDocument(g_document); });
    const KLDocumentInterface::Image composition = g_document->GetComposition();
    const double scale = std::min(1023.0 / Side, 767.0 / Side);
    QImage thumbnail(int(Side * scale), int(Side * scale), QImage::Format_ARGB32);
    Clock::duration jobTime{};
    Clock::duration baselineTime{};
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        RunJob(widget, [&] { widget.RebuildView(); });
        jobTime += Clock::now() - start;

        start = Clock::now();
        ScaleImage(composition, QPointF(0, 0), scale, thumbnail);
        baselineTime += Clock::now() - start;
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
    Report(state, "navigator job", jobTime, "ScaleImage", baselineTime);
}

void Camera(benchmark::State& state)
{
    CameraView view;
    view.resize(CameraViewSize);
    view.SetScaleFactorRange(1, 32);
    view.SetScaleFactor(32);
    view.show();
    RunJob(view, [&] { view.SetDocument(g_document, 0); });
    const double scale = 32;
    int step = 0;
    Clock::duration jobTime{};
    Clock::duration baselineTime{};
    for (auto _ : state)
    {
        // A new look point each time, as mouse moves give.
        const QPoint look(Side / 2 + step % 50, Side / 2 + step % 30);
        ++step;
        Clock::time_point start = Clock::now();
        RunJob(view, [&] { view.SetLookPoint(look); });
        jobTime += Clock::now() - start;

        const QPointF origin(look.x() - CameraViewSize.width() * 0.5 / scale,
                             look.y() - CameraViewSize.height() * 0.5 / scale);
        start = Clock::now();
        const QImage picture = g_document->GetScaledComposition(origin, scale, CameraViewSize);
        baselineTime += Clock::now() - start;
        benchmark::DoNotOptimize(picture.constBits());
    }
    Report(state, "camera job", jobTime, "GetScaledComposition", baselineTime);
}
} // namespace

int main(int argc, char** argv)
{
    // The panels are widgets; they run on the offscreen platform.
    std::vector<char*> arguments(argv, argv + argc);
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    arguments.push_back(platform);
    arguments.push_back(offscreen);
    int appArgc = int(arguments.size());
    QApplication app(appArgc, arguments.data());
    {
        BenchTileStore store;
        KLDocumentFactory::InitInstance();
        g_document = MakeDocument();
        benchmark::RegisterBenchmark("Panels_10000x10000/histogram", Histogram)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark("Panels_10000x10000/navigator", Navigator)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(10);
        benchmark::RegisterBenchmark("Panels_10000x10000/camera_32x", Camera)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(200);
        RunBenchmarks(argc, argv);
        KLDocumentFactory::Instance()->Release(g_document);
        KLDocumentFactory::ReleaseInstance();
    }
    return 0;
}
