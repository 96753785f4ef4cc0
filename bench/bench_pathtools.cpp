// The path tools. A drag of one node of a 1,000-node subpath in the edit
// tool's editor on a shown 1000 x 800 view: the time per mouse move until
// the view has painted it, against QGraphicsPathItem::setPath of the same
// subpath with the node at the same place, painted on the same scene, in the
// same run. And the fill of an ellipse path into a 6000 x 4000 layer as the
// editor runs it (the pixels worked out on the pool while the GUI thread
// handles its events, written into the layer, the step's first redo)
// against a memcpy of the layer's bytes.
#include "BenchDocumentMain.h"
#include "BenchStallWatch.h"
#include "BenchSupport.h"
#include "IDocumentView.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLPathFill.h"
#include "KLPathSelectionModel.h"
#include "KLPathsListModel.h"
#include "KLViewTool.h"
#include "KeloCommand.h"
#include "KeloUndoStack.h"
#include "PathGeometryEditor.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNMenuManager.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"
#include "pathtoolsprivate/PathEditTool.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThreadPool>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
const QSize kPathDocument(1000, 800);
const int kPathNodes = 1000;
const int kPathMoves = 40;
const QSize kPathFillLayer(6000, 4000);

// A closed polygon of kPathNodes line points on a circle; node 0 on the right.
KLPathNodes PathBenchCircle()
{
    KLPathNodes nodes;
    const QPointF centre(500, 400);
    for (int i = 0; i <= kPathNodes; ++i)
    {
        const double angle = 2 * M_PI * (i % kPathNodes) / kPathNodes;
        const QPointF point = centre + 300 * QPointF(std::cos(angle), std::sin(angle));
        nodes << KLPathElement(point, point, point, i == 0 ? KLPathElement::StartPoint : KLPathElement::LinePoint,
                               false);
    }
    return nodes;
}

void PathBenchMouse(QGraphicsScene* scene, QEvent::Type type, const QPointF& at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton));
    QCoreApplication::sendEvent(scene, &event);
}

// Until every posted event (paints and dropped editors included) has been
// handled.
void PathBenchSettle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The managers, a shown view over a document holding the circle as its only
// path with that subpath chosen, and the active edit tool with its editor
// open on it.
struct PathEditScene
{
    PathEditScene()
    {
        VNToolGroupManager::InitInstance();
        VNToolBarManager::InitInstance();
        VNToolWidgetManager::InitInstance();
        VNMenuManager::InitInstance();
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->EnableStyle(false);
        document->SetSize(kPathDocument);
        document->AddLayer(QStringLiteral("Photo"), BenchPhoto(kPathDocument.width(), kPathDocument.height(), 1));
        widget.resize(kPathDocument + QSize(40, 40));
        widget.show();
        widget.GetView()->SetDocument(document);
        handle.SetWidget(&widget);
        handle.SetScale(1.0, widget.GetView()->rect().center(), false);
        KLPathsListModel* paths = document->GetPathListModel();
        paths->PushBackPath({qMakePair(PathBenchCircle(), int(KLPathsListModel::Add))}, QStringLiteral("Bench"));
        auto* selection = qobject_cast<KLPathSelectionModel*>(widget.GetView()->GetPathSelection());
        selection->setCurrentIndex(paths->index(0, 0), QItemSelectionModel::ClearAndSelect);
        selection->SelectSubpath(0);
        edit = new PathEditTool(nullptr);
        adaptor.reset(new KLViewTool(edit));
        adaptor->SetDocumentView(&handle);
        adaptor->SetActivated(true);
        PathBenchSettle();
    }
    ~PathEditScene()
    {
        adaptor.reset();
        widget.GetView()->SetDocument(nullptr);
        KLDocumentFactory::Instance()->Release(document);
        VNMenuManager::ReleaseInstance();
        VNToolWidgetManager::ReleaseInstance();
        VNToolBarManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }

    QGraphicsScene* Scene() { return widget.GetView()->scene(); }
    KeloUndoStack* History() { return widget.GetView()->GetHistory(); }

    KLDocumentInterface* document = nullptr;
    VNDocumentWidget widget;
    IDocumentView handle;
    PathEditTool* edit = nullptr;
    std::unique_ptr<KLViewTool> adaptor;
};

// Each iteration one drag of kPathMoves moves of node 0, each move timed
// until painted, then one setPath of the same subpath per move on a path
// item of the scene; the drag's step undone after it.
void BM_PathEditDrag(benchmark::State& state)
{
    PathEditScene scene;
    if (!scene.edit->GetEditor())
    {
        state.SkipWithError("The editor did not open.");
        return;
    }
    const KLPathNodes circle = PathBenchCircle();
    const QPointF start = circle.first().GetCenterPoint();
    std::vector<QPainterPath> shapes;
    for (int i = 1; i <= kPathMoves; ++i)
    {
        KLPathNodes moved = circle;
        const QPointF at = start + QPointF(i * 2, i);
        moved.first().SetCenterPoint(at);
        moved.last().SetCenterPoint(at);
        shapes.push_back(ConvertFrom(moved));
    }
    auto* item = new QGraphicsPathItem;
    item->setPen(QPen(Qt::black, 0));
    scene.Scene()->addItem(item);
    double moves = 0;
    double baseline = 0;
    bool recorded = true;
    for (auto _ : state)
    {
        PathBenchMouse(scene.Scene(), QEvent::GraphicsSceneMousePress, start);
        PathBenchSettle();
        for (int i = 1; i <= kPathMoves; ++i)
        {
            QElapsedTimer timer;
            timer.start();
            PathBenchMouse(scene.Scene(), QEvent::GraphicsSceneMouseMove, start + QPointF(i * 2, i));
            PathBenchSettle();
            moves += timer.nsecsElapsed() / 1e6;
        }
        PathBenchMouse(scene.Scene(), QEvent::GraphicsSceneMouseRelease, start + QPointF(kPathMoves * 2, kPathMoves));
        PathBenchSettle();
        recorded = recorded && scene.History()->index() == 1 &&
                   scene.History()->text(0) == QLatin1String("Drag anchor point");
        scene.History()->undo();
        PathBenchSettle();
        for (const QPainterPath& shape : shapes)
        {
            QElapsedTimer timer;
            timer.start();
            item->setPath(shape);
            PathBenchSettle();
            baseline += timer.nsecsElapsed() / 1e6;
        }
    }
    if (!recorded)
        state.SkipWithError("A drag did not make its one step.");
    const double count = double(state.iterations()) * kPathMoves;
    state.counters["ms_per_move"] = moves / count;
    state.counters["setpath_ms"] = baseline / count;
    state.counters["ratio"] = moves / baseline;
}

// The ellipse inscribed in the layer filled black as the editor fills it,
// against a memcpy of the layer's bytes; the GUI thread's longest stall
// printed beside.
void BM_PathFillLayer(benchmark::State& state)
{
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(kPathFillLayer);
    document->AddLayer(QStringLiteral("Photo"), BenchPhoto(kPathFillLayer.width(), kPathFillLayer.height(), 1));
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(QPointF(0, 0), QSizeF(kPathFillLayer)));
    PathFillChoice choice;
    choice.brush = QBrush(Qt::black);
    const size_t bytes = size_t(kPathFillLayer.width()) * size_t(kPathFillLayer.height()) * 4;
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 2);
    double fill = 0;
    double copy = 0;
    BenchStallWatch watch;
    for (auto _ : state)
    {
        fill += BenchWatched(watch, [&] {
            return BenchTimeMs([&] {
                PathFillStep step = RunPathFillCommand(document, 1, false, ellipse, choice);
                if (!step.command)
                    state.SkipWithError("No fill step.");
                else
                    step.command->redoExec(step.data);
            });
        });
        copy += BenchTimeMs([&] {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
        });
    }
    const QImage centre = document->GetLayerQImage(1, QRect(kPathFillLayer.width() / 2, kPathFillLayer.height() / 2, 1, 1));
    if (centre.pixel(0, 0) != 0xFF000000u)
        state.SkipWithError("The layer was not filled.");
    KLDocumentFactory::Instance()->Release(document);
    const double n = double(state.iterations());
    state.counters["fill_ms"] = fill / n;
    state.counters["memcpy_ms"] = copy / n;
    state.counters["ratio"] = fill / copy;
    state.counters["gui_longest_stall_ms"] = watch.LongestMs();
}
} // namespace

BENCHMARK(BM_PathEditDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PathFillLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    return RunDocumentBenchmarks(argc, argv);
}
