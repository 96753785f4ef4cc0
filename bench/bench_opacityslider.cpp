// The layers panel's opacity slider on a 4000 x 3000 document of twenty
// layers: the GUI thread's time for 100 slider steps (the delayed undo step,
// the model and the form kept in line) against two KLDocumentModel::SetOpacity
// calls per step, the bare change the panel wraps, timed in the same
// iteration (target: within 1.3x). The counters give the milliseconds per
// step of both and their ratio.
#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLayersListView.h"
#include "KLResource.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "VNDocumentView.h"

#include <QtCore/QDir>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QThreadPool>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSlider>

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int Width = 4000;
constexpr int Height = 3000;
constexpr int Layers = 20;
constexpr int Steps = 100;

KLDocumentInterface* MakeDocument()
{
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(QSize(Width, Height));
    for (int i = 0; i < Layers; ++i)
        document->AddLayer(QStringLiteral("Layer %1").arg(i), BenchPhoto(Width, Height, quint32(i)), QPoint(), 0,
                           1.0, uint(i + 1));
    return document;
}

// Lets the blending, parameter and thumbnail work of the last steps end, so
// that each iteration starts from an idle document.
void Settle(KLDocumentInterface* document)
{
    do
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThreadPool::globalInstance()->waitForDone();
    } while (document->IsInBlending() || document->IsStylizing());
    QCoreApplication::processEvents();
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void OpacitySlider(benchmark::State& state)
{
    KLDocumentInterface* document = MakeDocument();
    VNDocumentView view;
    LayersWidget panel;
    view.SetDocument(document);
    panel.setDocumentView(&view);
    auto* slider = panel.findChild<QSlider*>(QStringLiteral("m_pOpacitySlider"));
    auto* list = panel.findChild<KLLayersListView*>();
    KLDocumentModel* model = view.GetModel();
    list->selectionModel()->setCurrentIndex(list->model()->index(Layers / 2, 0), QItemSelectionModel::ClearAndSelect);
    Settle(document);

    double panelSeconds = 0.0;
    double modelSeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        for (int step = 0; step < Steps; ++step)
            slider->setValue(step % 2 ? 30 + step / 2 : 90 - step / 2);
        const double panelRun = Seconds(start);
        view.GetHistory()->commit();
        Settle(document);

        start = Clock::now();
        for (int step = 0; step < Steps; ++step)
        {
            model->SetOpacity(uint(Layers / 2), (30 + step / 2) / 100.0);
            model->SetOpacity(uint(Layers / 2), (90 - step / 2) / 100.0);
        }
        const double modelRun = Seconds(start);
        Settle(document);

        panelSeconds += panelRun;
        modelSeconds += modelRun;
        state.SetIterationTime(panelRun);
    }
    const double iterations = double(state.iterations());
    state.counters["panel_ms_per_step"] = panelSeconds / iterations / Steps * 1e3;
    state.counters["model_ms_per_step"] = modelSeconds / iterations / Steps * 1e3;
    state.counters["ratio"] = modelSeconds > 0.0 ? panelSeconds / modelSeconds : 0.0;
    panel.setDocumentView(nullptr);
    view.SetDocument(nullptr);
    KLDocumentFactory::Instance()->Release(document);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
    KLResource::InitResource();
    {
        BenchTileStore store;
        KLDocumentFactory::InitInstance();
        benchmark::RegisterBenchmark("OpacitySlider_100_steps_20_layers_4000x3000", OpacitySlider)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        RunBenchmarks(argc, argv);
        KLDocumentFactory::ReleaseInstance();
    }
    return 0;
}
