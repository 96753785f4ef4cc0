// The main window: opening a 6000 x 4000 document through AddDocument up to
// its first painted frame, against a bare document widget given the same
// document and fitted to its view, in the same run; and mouse moves over the
// document area through the window's application-wide event filter, against
// the same moves with the filter taken out.
#include "BenchSupport.h"
#include "KLApplication.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLMainWindow.h"
#include "KLMdiSubWindow.h"
#include "KLVersion.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "mainwindow.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThreadPool>
#include <QtGui/QMouseEvent>

namespace
{
// Until no render job runs and every result and paint has been delivered.
void MainWindowBenchSettle()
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

KLDocumentInterface* MainWindowBenchSource()
{
    static KLDocumentInterface* source = [] {
        KLDocumentInterface* d = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        d->SetSize(QSize(6000, 4000));
        d->AddLayer(QStringLiteral("Photo"), BenchPhoto(6000, 4000, 1));
        d->SetDocumentName(QStringLiteral("photo.png"));
        while (d->IsInBlending())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        MainWindowBenchSettle();
        return d;
    }();
    return source;
}

KLMainWindow* MainWindowBenchWindow()
{
    static KLMainWindow* window = [] {
        auto* w = new KLMainWindow(nullptr, Qt::WindowFlags());
        w->CompleteConstruction();
        w->resize(1600, 1000);
        w->show();
        MainWindowBenchSettle();
        return w;
    }();
    return window;
}

// Each iteration opens a fresh copy through the main window and times it to
// its painted frame, then the same with a bare widget; both are closed
// outside the timing.
void BM_AddDocument(benchmark::State& state)
{
    MainWindow* main = MainWindowBenchWindow()->GetMainWindow();
    double window = 0;
    double bare = 0;
    int rounds = 0;
    for (auto _ : state)
    {
        KLDocumentInterface* copy = KLDocumentFactory::Instance()->Copy(MainWindowBenchSource());
        MainWindowBenchSettle();
        QElapsedTimer clock;
        clock.start();
        main->AddDocument(copy, QString(), QByteArray());
        KLMdiSubWindow* subWindow = main->FindDocumentSubWindow(copy);
        qobject_cast<VNDocumentWidget*>(subWindow->GetWidget())->GetView()->viewport()->repaint();
        MainWindowBenchSettle();
        window += clock.nsecsElapsed() / 1e6;
        subWindow->close();
        MainWindowBenchSettle();

        KLDocumentInterface* second = KLDocumentFactory::Instance()->Copy(MainWindowBenchSource());
        MainWindowBenchSettle();
        clock.restart();
        auto* widget = new VNDocumentWidget;
        widget->resize(subWindow->size());
        widget->show();
        widget->GetView()->SetDocument(second);
        widget->GetView()->FitSizeToViewPort();
        widget->GetView()->viewport()->repaint();
        MainWindowBenchSettle();
        bare += clock.nsecsElapsed() / 1e6;
        delete widget;
        MainWindowBenchSettle();
        ++rounds;
    }
    state.counters["window_ms"] = window / rounds;
    state.counters["bare_widget_ms"] = bare / rounds;
    state.counters["ratio_to_bare"] = bare > 0 ? window / bare : 0;
}

double MainWindowBenchMoves(QWidget* target, int count)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i)
    {
        const QPointF point(10 + i % 500, 10 + i % 300);
        QMouseEvent move(QEvent::MouseMove, point, target->mapToGlobal(point.toPoint()), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    return clock.nsecsElapsed() / 1e6;
}

void BM_MouseMoves(benchmark::State& state)
{
    MainWindow* main = MainWindowBenchWindow()->GetMainWindow();
    QWidget* target = main->centralWidget();
    const int count = 20000;
    double filtered = 0;
    double plain = 0;
    for (auto _ : state)
    {
        filtered += MainWindowBenchMoves(target, count);
        qApp->removeEventFilter(main);
        plain += MainWindowBenchMoves(target, count);
        qApp->installEventFilter(main);
    }
    state.counters["filtered_us_per_move"] = filtered * 1000 / state.iterations() / count;
    state.counters["plain_us_per_move"] = plain * 1000 / state.iterations() / count;
    state.counters["ratio_to_plain"] = plain > 0 ? filtered / plain : 0;
}

BENCHMARK(BM_AddDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MouseMoves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KLApplication application(argc, argv);
    g_StartupScreenWidth = 1920;
    g_StartupScreenHeight = 1080;
    BenchTileStore tiles;
    KLDocumentFactory::InitInstance();
    RunBenchmarks(argc, argv);
    return 0;
}
