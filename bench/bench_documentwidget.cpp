// The document widget on a large document: time from a 100-pixel scroll or a
// wheel notch to the repainted frame, and the GUI thread's processor time of
// that step, at three zoom factors. Baselines in the same run: the bare
// viewport renderer doing the same step, and one drawPixmap of a frame.
#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLViewport.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThreadPool>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <ctime>

namespace
{
const QSize kFrame(1920, 1080);

double GuiThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Until no render job runs and every result and paint has been delivered.
void SettleFrame()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    int quiet = 0;
    while (quiet < 2)
    {
        pool->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        quiet = pool->activeThreadCount() == 0 ? quiet + 1 : 0;
    }
}

KLDocumentInterface* LargeDocument()
{
    static KLDocumentInterface* document = [] {
        KLDocumentInterface* d = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        d->EnableStyle(false);
        const BenchImage picture = BenchPhoto(10000, 10000, 1);
        d->SetSize(QSize(10000, 10000));
        d->AddLayer(QStringLiteral("Photo"), picture);
        while (d->IsInBlending())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        SettleFrame();
        return d;
    }();
    return document;
}

// Wall time from the step to the settled, repainted frame and the GUI
// thread's processor time of it.
template <class Step>
void TimeStep(Step step, double& latencyMs, double& guiMs)
{
    QElapsedTimer clock;
    clock.start();
    const double gui = GuiThreadMs();
    step();
    SettleFrame();
    latencyMs += clock.nsecsElapsed() / 1e6;
    guiMs += GuiThreadMs() - gui;
}

double DrawPixmapMs()
{
    QPixmap frame(kFrame);
    frame.fill(Qt::darkCyan);
    QImage target(kFrame, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer clock;
    clock.start();
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i)
    {
        QPainter painter(&target);
        painter.drawPixmap(0, 0, frame);
    }
    return clock.nsecsElapsed() / 1e6 / rounds;
}

void SendNotch(VNDocumentView* view, bool in)
{
    const QPoint centre = view->viewport()->rect().center();
    QWheelEvent wheel(QPointF(centre), QPointF(view->viewport()->mapToGlobal(centre)), QPoint(),
                      QPoint(0, in ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
}

VNDocumentView* ViewAt(double scale)
{
    static VNDocumentWidget* widget = nullptr;
    if (!widget)
    {
        widget = new VNDocumentWidget;
        widget->resize(kFrame);
        widget->show();
        widget->GetView()->SetDocument(LargeDocument());
    }
    VNDocumentView* view = widget->GetView();
    view->Scale(scale / view->GetScale(), QPointF(5000, 5000));
    SettleFrame();
    return view;
}

KLViewport* BareViewport()
{
    static KLViewport* viewport = [] {
        auto* v = new KLViewport;
        v->SetDocument(LargeDocument());
        v->Resize(kFrame.width(), kFrame.height());
        return v;
    }();
    return viewport;
}

// Arguments: scale in hundredths; step 0 a 100-pixel scroll, 1 a wheel notch
// (in and out by turns). Each iteration times the widget's step and then the
// bare viewport's same step; the ratios compare them, and the GUI time with
// one drawPixmap of a frame.
void BM_DocumentWidgetStep(benchmark::State& state)
{
    const double scale = state.range(0) / 100.0;
    const bool wheel = state.range(1) == 1;
    VNDocumentView* view = ViewAt(scale);
    KLViewport* bare = BareViewport();
    QPoint position(view->GetXViewportPosition(), view->GetYViewportPosition());
    bare->Scale(scale, position);
    SettleFrame();
    const double drawPixmap = DrawPixmapMs();
    double latency = 0, gui = 0, bareLatency = 0, bareGui = 0;
    bool forward = true;
    int steps = 0;
    for (auto _ : state)
    {
        TimeStep(
            [&] {
                if (wheel)
                {
                    SendNotch(view, forward);
                }
                else
                {
                    QScrollBar* bar = view->horizontalScrollBar();
                    bar->setValue(bar->value() + (forward ? 100 : -100));
                }
                view->viewport()->repaint();
            },
            latency, gui);
        TimeStep(
            [&] {
                if (wheel)
                {
                    bare->Scale(forward ? scale * 1.05 * 1.05 * 1.05 : scale, position);
                }
                else
                {
                    position.rx() += forward ? 100 : -100;
                    bare->ScrollContents(position);
                }
            },
            bareLatency, bareGui);
        forward = !forward;
        ++steps;
    }
    state.counters["latency_ms"] = latency / steps;
    state.counters["bare_latency_ms"] = bareLatency / steps;
    state.counters["latency_ratio"] = bareLatency > 0 ? latency / bareLatency : 0;
    state.counters["gui_ms"] = gui / steps;
    state.counters["gui_in_drawpixmaps"] = drawPixmap > 0 ? gui / steps / drawPixmap : 0;
}

BENCHMARK(BM_DocumentWidgetStep)
    ->ArgsProduct({{5, 100, 400}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchTileStore tiles;
    KLDocumentFactory::InitInstance();
    RunBenchmarks(argc, argv);
    return 0;
}
