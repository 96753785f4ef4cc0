// The move tool over a 6000 x 4000 document in a 1920 x 1080 view. Per mouse
// move of a layer drag and of a floating cut of the whole layer: the time
// until the view shows that position (the frame), and until the pool's other
// work it started (the layers panel's thumbnails) is done too, against
// re-rendering the unchanged view in the same run; beside it the press (for
// the floating cut: the cut itself) until settled, the release's own stall
// with the GUI thread's processor time in it and the time until the document
// is given back and composed, and the GUI thread's longest stall in one event
// delivery during the gesture, and per phase (press, moves, release). After
// the floating cut, the GUI thread's stall of its commit: the history's commit
// that an undo right after the drag starts with. And the GUI thread's time
// per posted move of floating content against a plain postEvent to an object
// of another thread.
#include "BenchDocumentMain.h"
#include "BenchSupport.h"
#include "BenchToolScene.h"
#include "IDocumentView.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLViewport.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNToolGroupManager.h"
#include "VNActivateAction.h"
#include "movetoolprivate/CutPasteObject.h"
#include "movetoolprivate/MoveTool.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
const QSize kMoveDocument(6000, 4000);
const QSize kMoveView(1920, 1080);
const int kMoveSteps = 20;
const int kMovePosts = 10000;

void MoveSceneMouse(QGraphicsScene* scene, QEvent::Type type, const QPointF& at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton));
    QCoreApplication::sendEvent(scene, &event);
}

// The managers, a shown 1920 x 1080 document widget over the document, the
// view handle and the active move tool on it, the top layer selected.
struct MoveScene
{
    // Made first and released last: the tools and widgets register with them.
    BenchToolManagers managers;

    MoveScene()
    {
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->EnableStyle(false);
        document->SetSize(kMoveDocument);
        document->AddLayer(QStringLiteral("Photo"), BenchPhoto(kMoveDocument.width(), kMoveDocument.height(), 1));
        document->AddLayer(QStringLiteral("Back"), BenchPhoto(kMoveDocument.width(), kMoveDocument.height(), 7));
        widget.resize(kMoveView);
        widget.show();
        widget.GetView()->SetDocument(document);
        handle.SetWidget(&widget);
        handle.SetScale(1.0, widget.GetView()->rect().center(), false);
        tool.reset(new MoveTool);
        tool->SetDocumentView(&handle);
        VNToolGroupManager::Activate(tool->GetActivateAction());
        View()->GetLayerSelection()->select(View()->GetModel()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        BenchSettle(document);
    }
    ~MoveScene()
    {
        tool.reset();
        widget.GetView()->SetDocument(nullptr);
        KLDocumentFactory::Instance()->Release(document);
    }

    VNDocumentView* View() { return widget.GetView(); }
    QGraphicsScene* Scene() { return widget.GetView()->scene(); }
    QPointF Centre() { return View()->mapToScene(View()->viewport()->rect().center()); }
    // Re-rendering the unchanged view: its visible part composed again.
    double RerenderMs()
    {
        QElapsedTimer timer;
        timer.start();
        ComposedAfter([&] {
            document->Recompose(View()->mapToScene(View()->viewport()->rect()).boundingRect().toAlignedRect());
        });
        return timer.nsecsElapsed() / 1e6;
    }
    // Runs step, then waits for the composition it asked for and settles:
    // the blending thread may not have taken the request yet when the
    // settling first looks, so the composition's own notice is awaited.
    // shownMs, when given, gets the time from the step until the view's
    // screen changed after that composition: the frame the user sees, before
    // the pool's other work (the layers panel's thumbnails) is waited for.
    template <class Step>
    void ComposedAfter(Step step, BenchStallClock* stalls = nullptr, double* shownMs = nullptr)
    {
        bool composed = false;
        bool shown = false;
        QElapsedTimer timer;
        timer.start();
        const QMetaObject::Connection link = QObject::connect(
            document, &KLDocumentInterface::CompositionChanged, [&composed] { composed = true; });
        const QMetaObject::Connection screen =
            QObject::connect(View()->findChild<KLViewport*>(), &KLViewport::ScreenChanged, [&] {
                if (composed && !shown && shownMs)
                    *shownMs = timer.nsecsElapsed() / 1e6;
                shown = shown || composed;
            });
        step();
        // A screen that never changes (nothing of the change in view) ends
        // the wait for it after a while.
        while (!composed || (shownMs && !shown && timer.elapsed() < 5000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(link);
        QObject::disconnect(screen);
        BenchSettle(document, stalls);
    }

    KLDocumentInterface* document = nullptr;
    VNDocumentWidget widget;
    IDocumentView handle;
    std::unique_ptr<MoveTool> tool;
};

// One drag of kMoveSteps mouse moves, each timed until the view is ready,
// each followed by one re-render of the unchanged view.
void MoveDrag(benchmark::State& state, bool floating)
{
    MoveScene scene;
    if (floating)
    {
        BenchImage all(unsigned(kMoveDocument.width()), unsigned(kMoveDocument.height()));
        all.Fill(KLRGBA32i(0xFF000000u));
        scene.document->SetSelectionMask(all, QPoint(0, 0));
        scene.document->BeginEditSelection();
        scene.document->EndEditSelection();
        BenchSettle(scene.document);
    }
    double moves = 0;
    double frames = 0;
    double worst = 0;
    double baseline = 0;
    double press = 0;
    double releaseCpu = 0;
    double merged = 0;
    BenchStallClock pressStalls;
    BenchStallClock moveStalls;
    BenchStallClock release;
    BenchStallClock commit;
    for (auto _ : state)
    {
        const QPointF start = scene.Centre();
        press += BenchTimeMs([&] {
            pressStalls.Time([&] { MoveSceneMouse(scene.Scene(), QEvent::GraphicsSceneMousePress, start); });
            BenchSettle(scene.document, &pressStalls);
        });
        for (int i = 1; i <= kMoveSteps; ++i)
        {
            const QPoint step(i * 7, i * 3);
            QElapsedTimer timer;
            timer.start();
            double frame = 0;
            scene.ComposedAfter(
                [&] {
                    moveStalls.Time(
                        [&] { MoveSceneMouse(scene.Scene(), QEvent::GraphicsSceneMouseMove, start + QPointF(step)); });
                    if (floating)
                    {
                        while (scene.document->GetSelectionMaskOffset() != step)
                            QThread::usleep(100);
                    }
                },
                &moveStalls, &frame);
            frames += frame;
            const double ms = timer.nsecsElapsed() / 1e6;
            moves += ms;
            worst = std::max(worst, ms);
            baseline += scene.RerenderMs();
        }
        const double cpuBefore = BenchThreadMs();
        QElapsedTimer released;
        released.start();
        release.Time([&] {
            MoveSceneMouse(scene.Scene(), QEvent::GraphicsSceneMouseRelease,
                           start + QPointF(kMoveSteps * 7, kMoveSteps * 3));
        });
        releaseCpu += BenchThreadMs() - cpuBefore;
        // The document is given back once the content is merged at its place.
        while (scene.document->GetLockState())
        {
            QThread::usleep(200);
            release.Time([] { QCoreApplication::processEvents(); });
        }
        BenchSettle(scene.document, &release);
        merged += released.nsecsElapsed() / 1e6;
        // The floating content stays open after the release; the undo
        // commits it first.
        commit.Time([&] { scene.View()->GetHistory()->commit(); });
        BenchSettle(scene.document, &commit);
        scene.View()->GetHistory()->undo();
        BenchSettle(scene.document);
    }
    const double count = double(state.iterations()) * kMoveSteps;
    state.counters["ms_per_move"] = moves / count;
    state.counters["frame_ms"] = frames / count;
    state.counters["worst_ms"] = worst;
    state.counters["rerender_ms"] = baseline / count;
    state.counters["ratio_to_rerender"] = baseline > 0 ? moves / baseline : 0;
    state.counters["press_ms"] = press / double(state.iterations());
    const double longest = std::max({pressStalls.longest, moveStalls.longest, release.longest});
    state.counters["gui_stall_ms"] = longest;
    state.counters["press_stall_ms"] = pressStalls.longest;
    state.counters["move_stall_ms"] = moveStalls.longest;
    state.counters["release_stall_ms"] = release.longest;
    state.counters["commit_stall_ms"] = commit.longest;
    state.counters["release_gui_cpu_ms"] = releaseCpu / double(state.iterations());
    state.counters["release_to_composed_ms"] = merged / double(state.iterations());
    std::printf("%s: frame shown %.1f ms after a move (aim 16); %.1f ms per move with the pool's other work "
                "(worst %.1f), re-render %.1f ms: ratio %.2fx (aim 1.5x); "
                "press %.1f ms%s, its stall %.1f ms; longest move stall %.1f ms; release stall %.1f ms (GUI thread "
                "processor %.1f ms, composed after %.1f ms); commit stall %.1f ms; longest GUI stall of the gesture "
                "%.1f ms (aim every stall under 50)\n",
                floating ? "floating cut" : "layer drag", frames / count, moves / count, worst, baseline / count,
                baseline > 0 ? moves / baseline : 0.0, press / double(state.iterations()),
                floating ? " (the cut, aim under 150)" : "", pressStalls.longest, moveStalls.longest, release.longest,
                releaseCpu / double(state.iterations()), merged / double(state.iterations()), commit.longest, longest);
}

void BM_LayerDragMove(benchmark::State& state)
{
    MoveDrag(state, false);
}

void BM_FloatingCutMove(benchmark::State& state)
{
    MoveDrag(state, true);
}

// GUI-thread processor time per posted move of a bound cut object against a
// plain postEvent to an object living in another thread.
void BM_PostedMove(benchmark::State& state)
{
    MoveScene scene;
    scene.document->SetSelectionMask(BenchImage(64, 64), QPoint(10, 10));
    {
        BenchImage mask(64, 64);
        mask.Fill(KLRGBA32i(0xFF000000u));
        scene.document->SetSelectionMask(mask, QPoint(10, 10));
    }
    CopyPasteThread worker(new LayerCutPasteObject, nullptr);
    worker.Begin(scene.View(), 1);
    QThread plainThread;
    QObject plain;
    plain.moveToThread(&plainThread);
    plainThread.start();
    double posted = 0;
    double baseline = 0;
    for (auto _ : state)
    {
        double before = BenchThreadMs();
        for (int i = 0; i < kMovePosts; ++i)
            worker.PostMove(QPoint(10 + i % 50, 10 + i % 30));
        posted += BenchThreadMs() - before;
        worker.Flush();
        before = BenchThreadMs();
        for (int i = 0; i < kMovePosts; ++i)
            QCoreApplication::postEvent(&plain, new QEvent(QEvent::User));
        baseline += BenchThreadMs() - before;
        QCoreApplication::removePostedEvents(&plain);
    }
    worker.Rollback();
    plainThread.quit();
    plainThread.wait();
    const double count = double(state.iterations()) * kMovePosts;
    state.counters["gui_us_per_post"] = posted * 1e3 / count;
    state.counters["plain_post_us"] = baseline * 1e3 / count;
    state.counters["ratio_to_plain"] = baseline > 0 ? posted / baseline : 0;
}

BENCHMARK(BM_LayerDragMove)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FloatingCutMove)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PostedMove)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    return RunDocumentBenchmarks(argc, argv);
}
