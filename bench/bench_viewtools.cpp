// The view tools over a 10000 x 10000 document. The colour picker: GUI-thread
// time per mouse move of 1,000 moves through the view's viewport at 7 x 7,
// against reading the same pixels through the view's display transform and
// the document's average directly, in the same run, with the jobs started.
// The navigator: GUI-thread time per small layer change of 1,000 changes with
// its panel shown, against the same changes with the panel hidden, with the
// picture jobs started.
#include "BenchDocumentMain.h"
#include "BenchSupport.h"
#include "BenchToolScene.h"
#include "IDocumentView.h"
#include "KLColorInfoHelper.h"
#include "KLColorTransformBase.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLViewTool.h"
#include "NavigatorWidget.h"
#include "VNActivateAction.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNToolGroupManager.h"
#include "colorpickerprivate/ColorPicker_p.h"
#include "navigatorprivate/Navigator_p.h"

#include <QtCore/QFutureWatcher>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabWidget>

#include <memory>

namespace
{
// The jobs counter is divided by iterations alone, so its "per 1000 moves" name holds only while
// this stays 1000; the changes count below is tied to its counter in the same way.
const int kViewToolsMoves = 1000;
const int kViewToolsChanges = 1000;

// Gives move i a point that differs from the one before it: x sweeps 360 pixels and starts over,
// while y goes down one pixel every four moves. Move 0 is at (20, 20), move 359 at (379, 109) and
// move 360 at (20, 110). In 1,000 moves y reaches 269 at most, inside the 440 x 340 widget.
QPoint ViewToolsMovePoint(int i)
{
    return QPoint(20 + i % 360, 20 + (i / 4) % 260);
}

// The managers, a shown document widget over the large document and the
// view handle on it.
struct ViewToolsScene
{
    // Made first and released last: the tools and widgets register with them.
    BenchToolManagers managers;

    ViewToolsScene()
    {
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->EnableStyle(false);
        document->SetSize(QSize(10000, 10000));
        document->AddLayer(QStringLiteral("Photo"), BenchPhoto(10000, 10000, 1));
        widget.resize(440, 340);
        widget.show();
        widget.GetView()->SetDocument(document);
        handle.SetWidget(&widget);
        handle.SetScale(1.0, widget.GetView()->rect().center(), false);
        BenchSettle(document);
    }
    // The view lets go of the document before the factory releases it. This body runs before the
    // members are destroyed, so the widget still exists here.
    ~ViewToolsScene()
    {
        widget.GetView()->SetDocument(nullptr);
        KLDocumentFactory::Instance()->Release(document);
    }

    // Held as a raw pointer that the destructor hands back to the factory. The members after it
    // are destroyed in reverse order, the handle before the widget it was set on.
    KLDocumentInterface* document = nullptr;
    VNDocumentWidget widget;
    IDocumentView handle;
};

// Each iteration runs two timed passes over the same points: mouse events through the active
// picker, then plain reads of the averages. Both passes share one run and one scene, so their
// ratio depends less on the machine than either time does.
void BM_PickerMoves(benchmark::State& state)
{
    ViewToolsScene scene;
    auto* tool = new ColorPickerPrivate(nullptr);
    std::unique_ptr<KLViewTool> adaptor(new KLViewTool(tool));
    adaptor->SetDocumentView(&scene.handle);
    VNToolGroupManager::Activate(adaptor->GetActivateAction());
    // Entry 3 is the 7 x 7 sample. The direct pass hands 3 to AverageColor, and the two must
    // change together or the ratio compares different amounts of work.
    tool->GetToolBar()->findChild<QComboBox*>(QStringLiteral("m_pSampleSizeCmb"))->setCurrentIndex(3);
    auto* watcher = tool->findChild<QFutureWatcherBase*>();
    int jobs = 0;
    QObject::connect(watcher, &QFutureWatcherBase::started, [&jobs] { ++jobs; });
    VNDocumentView* view = scene.widget.GetView();
    QWidget* port = view->viewport();
    BenchSettle(scene.document);
    double picker = 0;
    double direct = 0;
    for (auto _ : state)
    {
        double before = BenchThreadMs();
        for (int i = 0; i < kViewToolsMoves; ++i)
        {
            const QPoint at = ViewToolsMovePoint(i);
            QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(port, &move);
            // Results and paints queued by a move are handled within the timed stretch, as they
            // would be between real mouse moves.
            QCoreApplication::processEvents();
        }
        // Settling before the clock is read charges work left over from the last moves to the
        // picker and keeps it out of the direct pass.
        BenchSettle(scene.document);
        picker += BenchThreadMs() - before;

        before = BenchThreadMs();
        for (int i = 0; i < kViewToolsMoves; ++i)
        {
            const QPointF scenePoint = view->mapToScene(ViewToolsMovePoint(i));
            const QPoint pixel(int(scenePoint.x()), int(scenePoint.y()));
            // Fetched anew for every point and owned here, so the cost of getting it counts as
            // part of the direct read. When the view gives none, the overload without a transform
            // is used.
            std::unique_ptr<KLColorTransformBase> transform(view->GetColorTransform());
            const QColor colour = transform
                                      ? KLColorInfoHelper::AverageColor(scene.document, 0, pixel, 3, *transform)
                                      : KLColorInfoHelper::AverageColor(scene.document, 0, pixel, 3);
            // The colour is not used otherwise, and the compiler could drop the work being
            // measured.
            benchmark::DoNotOptimize(colour);
        }
        direct += BenchThreadMs() - before;
    }
    const double iterations = double(state.iterations());
    // The totals cover all iterations: 600 ms over 3 iterations of 1,000 moves gives 0.2 ms per
    // move.
    state.counters["gui_ms_per_move"] = picker / iterations / kViewToolsMoves;
    state.counters["direct_ms_per_move"] = direct / iterations / kViewToolsMoves;
    state.counters["ratio_to_direct"] = direct > 0 ? picker / direct : 0;
    state.counters["jobs_per_1000_moves"] = jobs / iterations;
    // The adaptor is declared before the counter that the connected lambda writes to, so at scope
    // end it would outlive that counter. Resetting it here ends it while the counter and the scene
    // still exist.
    adaptor.reset();
}

void BM_NavigatorChanges(benchmark::State& state)
{
    ViewToolsScene scene;
    auto* tool = new NavigatorPrivate(nullptr);
    std::unique_ptr<KLViewTool> adaptor(new KLViewTool(tool));
    adaptor->SetDocumentView(&scene.handle);
    QWidget* panel = tool->GetPanel();
    panel->findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"))->setCurrentIndex(0);
    auto* picture = panel->findChild<NavigatorWidget*>();
    int pictureJobs = 0;
    QObject::connect(picture->findChild<QFutureWatcherBase*>(), &QFutureWatcherBase::started,
                     [&pictureJobs] { ++pictureJobs; });
    QAction* entry = tool->GetMenuItems().begin()->GetAction();
    // One timed pass of small changes. Each 16 x 16 rectangle starts below 9900 on both axes, so
    // it ends inside the 10000 x 10000 document; change 268 lands at (16, 4304). Settling after
    // every change has each one handled by itself instead of piling up with the next.
    const auto changes = [&scene] {
        const double before = BenchThreadMs();
        for (int i = 0; i < kViewToolsChanges; ++i)
        {
            scene.document->Recompose(QRect((i * 37) % 9900, (i * 53) % 9900, 16, 16));
            BenchSettle(scene.document);
        }
        return BenchThreadMs() - before;
    };
    double shown = 0;
    double hidden = 0;
    int shownJobs = 0;
    for (auto _ : state)
    {
        entry->setChecked(true);
        BenchSettle(scene.document);
        // Read after the panel has been shown and settled, so a picture job started by the showing
        // itself is not counted as one caused by a change.
        const int jobsBefore = pictureJobs;
        shown += changes();
        shownJobs += pictureJobs - jobsBefore;
        entry->setChecked(false);
        BenchSettle(scene.document);
        hidden += changes();
    }
    const double iterations = double(state.iterations());
    state.counters["shown_gui_ms_per_change"] = shown / iterations / kViewToolsChanges;
    state.counters["hidden_gui_ms_per_change"] = hidden / iterations / kViewToolsChanges;
    state.counters["ratio_to_hidden"] = hidden > 0 ? shown / hidden : 0;
    state.counters["picture_jobs_per_1000_changes"] = shownJobs / iterations;
    adaptor.reset();
}

// The iteration counts are fixed because one iteration is already a thousand events or more. Real
// time applies to the benchmark's own time column; the counters come from the thread times taken
// above.
BENCHMARK(BM_PickerMoves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NavigatorChanges)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    return RunDocumentBenchmarks(argc, argv);
}
