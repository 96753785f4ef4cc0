// The zoom tool's band drag over a 10000 x 10000 document with the loupe
// shown: GUI-thread time per mouse move of 1,000 moves through the view's
// viewport while the band follows the pointer and the loupe looks at it,
// against the same moves with the tool inactive in the same run.
#include "BenchDocumentMain.h"
#include "BenchSupport.h"
#include "CameraView.h"
#include "IDocumentView.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLViewTool.h"
#include "VNActivateAction.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNMenuManager.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"
#include "zoomtoolprivate/ZoomTool_p.h"

#include <QtCore/QThreadPool>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <ctime>

namespace
{
const int kZoomBenchMoves = 1000;

double ZoomBenchGuiMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Until no loupe job runs and every result and paint has been delivered.
void ZoomBenchSettle()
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

void ZoomBenchMouse(QWidget* port, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, port->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(port, &event);
}

// A shown document widget over the large document, the view handle on it,
// the zoom tool in its adaptor and its settings widget shown in a host.
struct ZoomBenchScene
{
    ZoomBenchScene()
    {
        VNToolGroupManager::InitInstance();
        VNToolBarManager::InitInstance();
        VNToolWidgetManager::InitInstance();
        VNMenuManager::InitInstance();
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->EnableStyle(false);
        document->SetSize(QSize(10000, 10000));
        document->AddLayer(QStringLiteral("Photo"), BenchPhoto(10000, 10000, 1));
        while (document->IsInBlending())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        widget.resize(440, 340);
        widget.show();
        widget.GetView()->SetDocument(document);
        tool = new ZoomToolPrivate(nullptr);
        adaptor.reset(new KLViewTool(tool));
        handle.SetWidget(&widget);
        adaptor->SetDocumentView(&handle);
        new QVBoxLayout(&host);
        host.layout()->addWidget(tool->GetToolWidget());
        tool->GetToolWidget()->show();
        host.show();
        handle.SetScale(1.0, widget.GetView()->rect().center(), false);
        ZoomBenchSettle();
    }
    ~ZoomBenchScene()
    {
        tool->GetToolWidget()->setParent(nullptr);
        adaptor.reset();
        widget.GetView()->SetDocument(nullptr);
        KLDocumentFactory::Instance()->Release(document);
        VNMenuManager::ReleaseInstance();
        VNToolWidgetManager::ReleaseInstance();
        VNToolBarManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }

    // GUI-thread milliseconds of the moves, from the press to the settled
    // last move; the release and its zoom are not timed.
    double Drag()
    {
        QWidget* port = widget.GetView()->viewport();
        const QPoint start(20, 20);
        ZoomBenchMouse(port, QEvent::MouseButtonPress, start, Qt::LeftButton);
        const double before = ZoomBenchGuiMs();
        for (int i = 0; i < kZoomBenchMoves; ++i)
        {
            const QPoint at(start.x() + i % 360, start.y() + (i / 4) % 260);
            ZoomBenchMouse(port, QEvent::MouseMove, at, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        ZoomBenchSettle();
        const double spent = ZoomBenchGuiMs() - before;
        ZoomBenchMouse(port, QEvent::MouseButtonRelease, QPoint(380, 280), Qt::NoButton);
        handle.SetScale(1.0, widget.GetView()->rect().center(), false);
        ZoomBenchSettle();
        return spent;
    }

    KLDocumentInterface* document = nullptr;
    VNDocumentWidget widget;
    QWidget host;
    IDocumentView handle;
    ZoomToolPrivate* tool = nullptr;
    std::unique_ptr<KLViewTool> adaptor;
};

// Each iteration drags once with the tool active and once inactive; the
// ratio compares the two per move.
void BM_ZoomBandDrag(benchmark::State& state)
{
    ZoomBenchScene scene;
    VNActivateAction* action = scene.adaptor->GetActivateAction();
    double active = 0;
    double inactive = 0;
    for (auto _ : state)
    {
        VNToolGroupManager::Activate(action);
        active += scene.Drag();
        action->SetChecked(false);
        inactive += scene.Drag();
    }
    const double iterations = double(state.iterations());
    state.counters["gui_ms_per_move"] = active / iterations / kZoomBenchMoves;
    state.counters["inactive_gui_ms_per_move"] = inactive / iterations / kZoomBenchMoves;
    state.counters["ratio_to_inactive"] = inactive > 0 ? active / inactive : 0;
}

BENCHMARK(BM_ZoomBandDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    return RunDocumentBenchmarks(argc, argv);
}
