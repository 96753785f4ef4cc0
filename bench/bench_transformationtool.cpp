// The transformation tool on a 6000 x 4000 photograph-like layer in a shown
// view. Per mouse move of a corner drag in scale mode: the GUI thread's
// processor time of the move on the view's scene (the tool's handles, its
// transformation and frame, and the scene's own delivery) plus the tool
// bar's numbers, written once per frame, against nine setPos of control
// nodes on the same scene plus one quadToQuad (aim within 2x); with one move
// per frame and with the eight moves per frame of a fast pointer. And from the release of a drag that rotates by 30 degrees,
// scales to 150 % or pulls the perspective, until the document is composed
// with the worker's preview, against TransformImage of the same layer
// through the same transformation plus Recompose of the same rectangle
// called directly (aim within 1.3x). Each prints its ratio to the baseline
// measured in the same run.

#include "BenchSupport.h"
#include "BenchToolScene.h"
#include "ControlNode.h"
#include "IDocumentView.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLTransformImage.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "transformationtoolprivate/DragFieldWriter.h"
#include "transformationtoolprivate/TransformationThread.h"
#include "transformationtoolprivate/TransformationTool.h"
#include "transformationtoolprivate/TransformationTool_p.h"
#include "transformationtoolprivate/TransformationWorkObject.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSignalBlocker>
#include <QtCore/QStringList>
#include <QtGui/QPolygonF>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QLineEdit>

#include <memory>
#include <vector>

namespace
{
const QSize kTransformBenchDocument(6000, 4000);
const QSize kTransformBenchView(1600, 1100);
// The view shows the document at an eighth, so that a frame grown by half
// and its turned corners stay in view.
constexpr double kTransformBenchScale = 0.125;
constexpr int kTransformBenchMoves = 200;

// The tool's mode entries, in their order in the tool's menu.
enum TransformBenchEntry
{
    TransformBenchScaleEntry = 0,
    TransformBenchRotateEntry = 1,
    TransformBenchPerspectiveEntry = 4
};

// The managers, a shown view over one photograph-like layer, the tool on it
// with the layer picked, and a copy of the layer's pixels for the baselines.
struct TransformBenchScene
{
    TransformBenchScene()
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        photo = BenchPhoto(kTransformBenchDocument.width(), kTransformBenchDocument.height(), 5);
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->EnableStyle(false);
        document->SetSize(kTransformBenchDocument);
        document->AddLayer(QStringLiteral("Photo"), photo);
        widget.resize(kTransformBenchView);
        widget.show();
        QApplication::setActiveWindow(&widget);
        if (!QTest::qWaitForWindowActive(&widget))
            qWarning("the document widget is not active");
        widget.GetView()->SetDocument(document);
        View()->Scale(kTransformBenchScale / View()->GetScale(), QPointF(0, 0));
        View()->centerOn(QPointF(kTransformBenchDocument.width() / 2.0, kTransformBenchDocument.height() / 2.0));
        handle.SetWidget(&widget);
        tool.reset(new TransformationTool);
        d = tool->findChild<TransformationToolPrivate*>();
        tool->SetDocumentView(&handle);
        QItemSelectionModel* layers = View()->GetLayerSelection();
        layers->select(layers->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        BenchSettle(document);
    }
    ~TransformBenchScene()
    {
        tool.reset();
        widget.GetView()->SetDocument(nullptr);
        KLDocumentFactory::Instance()->Release(document);
    }
    TransformBenchScene(const TransformBenchScene&) = delete;
    TransformBenchScene& operator=(const TransformBenchScene&) = delete;

    VNDocumentView* View() { return widget.GetView(); }
    QGraphicsScene* Scene() { return View()->scene(); }
    QPointF Corner(int index) const { return d->GetNodes().at(size_t(index))->scenePos(); }
    QPoint WindowAt(const QPointF& scenePoint)
    {
        return View()->viewport()->mapTo(&widget, View()->mapFromScene(scenePoint));
    }

    // Opens a transformation of the layer in the mode of the entry.
    bool Open(int entry)
    {
        d->GetModeActions().at(entry)->trigger();
        BenchSettle(document);
        return d->IsOpen();
    }
    // Puts the layer back and closes the transformation.
    void Reset()
    {
        d->ResetClicked();
        BenchSettle(document);
    }

    // A press and a release through the widget's window, so that the
    // application's button state follows them as it does for a user.
    void Press(const QPointF& at) { QTest::mousePress(widget.windowHandle(), Qt::LeftButton, Qt::NoModifier, WindowAt(at)); }
    void Release(const QPointF& at)
    {
        QTest::mouseRelease(widget.windowHandle(), Qt::LeftButton, Qt::NoModifier, WindowAt(at));
    }
    // A move with the button held, as the view hands it to its scene.
    void Move(const QPointF& at)
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
        event.setScenePos(at);
        event.setScreenPos(View()->viewport()->mapToGlobal(View()->mapFromScene(at)));
        event.setButtons(Qt::LeftButton);
        QCoreApplication::sendEvent(Scene(), &event);
    }
    // The angle, scales, skews and reference point the tool bar shows.
    QStringList Numbers() const
    {
        const TransformationToolBarWidget& form = d->GetForm();
        QStringList numbers;
        for (const QLineEdit* field : {form.m_pAngleEdit, form.m_pHScaleEdit, form.m_pVScaleEdit, form.m_pHSkewEdit,
                                       form.m_pVSkewEdit, form.m_pXReferenceEdit, form.m_pYReferenceEdit})
            numbers << field->text();
        return numbers;
    }
    // Returns once the worker has handled every request posted so far.
    void DrainWorker()
    {
        QMetaObject::invokeMethod(d->GetThread()->GetWorkObject(), [] {}, Qt::BlockingQueuedConnection);
    }

    BenchToolManagers managers;
    BenchImage photo;
    KLDocumentInterface* document = nullptr;
    VNDocumentWidget widget;
    IDocumentView handle;
    std::unique_ptr<TransformationTool> tool;
    TransformationToolPrivate* d = nullptr;
};

// The scene of the runs, made under the application and the tile store.
TransformBenchScene* g_transformBenchScene = nullptr;

// One corner drag of kTransformBenchMoves moves per iteration, state.range(0)
// moves per frame; every move's node positions are replayed afterwards with
// setPos on nine nodes of the same scene, each replay with one quadToQuad of
// the frame's corners. The tool bar's numbers are written at the end of each
// frame, inside the timing, as the tool's posted write would; paints and
// other posted work run between frames, outside both timings.
void BM_TransformDragMove(benchmark::State& state)
{
    TransformBenchScene& scene = *g_transformBenchScene;
    const int perFrame = int(state.range(0));
    DragFieldWriter* writer = scene.d->findChild<DragFieldWriter*>();
    std::vector<std::unique_ptr<ControlNode>> spare;
    for (int i = 0; i < 9; ++i)
    {
        spare.emplace_back(new ControlNode(nullptr));
        scene.Scene()->addItem(spare.back().get());
    }
    std::vector<std::unique_ptr<QLineEdit>> spareFields;
    for (int i = 0; i < 7; ++i)
        spareFields.emplace_back(new QLineEdit);
    const QPolygonF reference(QRectF(QPointF(0, 0), QSizeF(kTransformBenchDocument)));
    double moves = 0;
    double baseline = 0;
    double fields = 0;
    for (auto _ : state)
    {
        if (!scene.Open(TransformBenchScaleEntry))
        {
            state.SkipWithError("the transformation did not open");
            break;
        }
        const QPointF start = scene.Corner(4);
        scene.Press(start);
        std::vector<std::vector<QPointF>> placed;
        std::vector<QStringList> shown;
        for (int i = 1; i <= kTransformBenchMoves; ++i)
        {
            const QPointF at = start + QPointF(i * 6.0, i * 4.0);
            const double before = BenchThreadMs();
            scene.Move(at);
            if (i % perFrame == 0 && writer)
                writer->Flush();
            moves += BenchThreadMs() - before;
            std::vector<QPointF> positions;
            for (ControlNode* node : scene.d->GetNodes())
                positions.push_back(node->scenePos());
            positions.resize(9, at);
            placed.push_back(positions);
            if (i % perFrame == 0)
            {
                shown.push_back(scene.Numbers());
                QCoreApplication::processEvents();
            }
        }
        scene.Release(start + QPointF(kTransformBenchMoves * 6.0, kTransformBenchMoves * 4.0));
        scene.DrainWorker();
        BenchSettle(scene.document);
        for (const std::vector<QPointF>& positions : placed)
        {
            const double before = BenchThreadMs();
            for (size_t n = 0; n < spare.size(); ++n)
                spare[n]->setPos(positions[n]);
            QTransform transform;
            QTransform::quadToQuad(reference, QPolygonF({positions[0], positions[2], positions[4], positions[6]}),
                                   transform);
            benchmark::DoNotOptimize(transform);
            baseline += BenchThreadMs() - before;
            QCoreApplication::processEvents();
        }
        for (const QStringList& numbers : shown)
        {
            const double before = BenchThreadMs();
            for (int n = 0; n < numbers.size(); ++n)
            {
                const QSignalBlocker blocker(spareFields[size_t(n)].get());
                spareFields[size_t(n)]->setText(numbers.at(n));
            }
            fields += BenchThreadMs() - before;
        }
        scene.Reset();
    }
    const double count = double(state.iterations()) * kTransformBenchMoves;
    state.counters["gui_us_per_move"] = moves * 1e3 / count;
    state.counters["setpos_quad_us"] = baseline * 1e3 / count;
    state.counters["ratio_to_setpos_quad"] = baseline > 0 ? moves / baseline : 0;
    // The share of the tool bar's numbers: the texts of each frame written
    // into seven line edits with their signals blocked, per move.
    state.counters["fields_us"] = fields * 1e3 / count;
}

// The drag of each case: its mode entry, the press and the end of the drag
// in document coordinates.
struct TransformBenchDrag
{
    int entry;
    QPointF press;
    QPointF end;
};

TransformBenchDrag TransformBenchCase(int kind)
{
    const QPointF centre(kTransformBenchDocument.width() / 2.0, kTransformBenchDocument.height() / 2.0);
    switch (kind)
    {
    case 0:
    {
        // Outside the frame, above its centre, turned by 30 degrees
        // clockwise about the centre.
        const QLineF arm(centre, centre - QPointF(0, 2600));
        QLineF turned = arm;
        turned.setAngle(arm.angle() - 30);
        return {TransformBenchRotateEntry, arm.p2(), turned.p2()};
    }
    case 1:
        // The bottom-right corner to half as far again from the top-left one.
        return {TransformBenchScaleEntry, QPointF(kTransformBenchDocument.width(), kTransformBenchDocument.height()),
                QPointF(kTransformBenchDocument.width() * 1.5, kTransformBenchDocument.height() * 1.5)};
    default:
        // The top-left corner a sixth of the width to the left.
        return {TransformBenchPerspectiveEntry, QPointF(0, 0), QPointF(-kTransformBenchDocument.width() / 6.0, 0)};
    }
}

// The pixels the preview must show, rendered and recomposed directly: the
// layer through the transformation into the mapped bounds cut to the
// canvas, the layer replaced and moved, the old and new rectangles composed.
void TransformBenchDirect(TransformBenchScene& scene, const QTransform& transform)
{
    const QRectF bounds = transform.mapRect(QRectF(0, 0, scene.photo.GetWidth(), scene.photo.GetHeight())) &
                          QRectF(QPointF(0, 0), QSizeF(kTransformBenchDocument));
    BenchImage image{unsigned(bounds.width()), unsigned(bounds.height())};
    TransformImage(scene.photo, transform * QTransform::fromTranslate(-bounds.x(), -bounds.y()), image, QRect());
    const QRect before = scene.document->GetLayerOffset(1);
    scene.document->SetLayerImage(1, image);
    scene.document->SetLayerOffset(1, bounds.topLeft().toPoint());
    scene.document->Recompose(before | scene.document->GetLayerOffset(1));
    BenchSettle(scene.document);
}

// Each iteration opens a transformation, drags, and times the release until
// the preview is composed; then the direct rendering of the same
// transformation; then puts the layer back.
void BM_TransformReleasePreview(benchmark::State& state)
{
    TransformBenchScene& scene = *g_transformBenchScene;
    const TransformBenchDrag drag = TransformBenchCase(int(state.range(0)));
    double preview = 0;
    double direct = 0;
    for (auto _ : state)
    {
        if (!scene.Open(drag.entry))
        {
            state.SkipWithError("the transformation did not open");
            break;
        }
        scene.Press(drag.press);
        for (int i = 1; i <= 10; ++i)
            scene.Move(drag.press + (drag.end - drag.press) * i / 10.0);
        scene.DrainWorker();
        BenchSettle(scene.document);
        const QTransform transform = scene.d->GetTransform();
        state.SetLabel(QStringLiteral("angle %1 scale %2 x %3")
                           .arg(scene.Numbers().at(0), scene.Numbers().at(1), scene.Numbers().at(2))
                           .toStdString());
        QElapsedTimer timer;
        timer.start();
        scene.Release(drag.end);
        scene.DrainWorker();
        BenchSettle(scene.document);
        preview += timer.nsecsElapsed() / 1e6;
        timer.restart();
        TransformBenchDirect(scene, transform);
        direct += timer.nsecsElapsed() / 1e6;
        scene.Reset();
    }
    const double iterations = double(state.iterations());
    state.counters["preview_ms"] = preview / iterations;
    state.counters["direct_ms"] = direct / iterations;
    state.counters["ratio_to_direct"] = direct > 0 ? preview / direct : 0;
}

BENCHMARK(BM_TransformDragMove)
    ->ArgName("moves_per_frame")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_TransformReleasePreview)
    ->ArgName("rotate30_scale150_perspective")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    return RunSceneBenchmarks<QApplication>(argc, argv, g_transformBenchScene);
}
