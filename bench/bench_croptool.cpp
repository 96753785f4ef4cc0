// The crop frame's per-move work: a handle drag on a 9000-pixel-wide frame
// with the grid overlay rebuilt (what every mouse move costs) against placing
// the eight handles alone; and the striped outline of a 6000 x 4000 frame
// against the same outline with a solid cosmetic pen. Each prints its ratio
// to the baseline measured in the same run.

#include "BenchSupport.h"

#include "ControlNode.h"
#include "GeometryItem.h"
#include "RectangleItem.h"
#include "VNSelectionPainter.h"
#include "croptoolprivate/CropFrameMath.h"
#include "croptoolprivate/CropOverlayItem.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
// The drag loop and the baseline loop both run this many moves, so their times compare move for
// move. A total of 50 ms for one block means 50 microseconds per move.
constexpr int kCropDrags = 1000;

double CropBenchNow()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_HandleDragWithGrid(benchmark::State& state)
{
    // addItem passes ownership to the scene, which deletes the eight nodes and the overlay when it
    // goes out of scope; the vector only borrows the pointers.
    QGraphicsScene scene;
    std::vector<ControlNode*> nodes;
    for (int i = 0; i < 8; ++i)
    {
        nodes.push_back(new ControlNode(nullptr));
        scene.addItem(nodes.back());
    }
    // The overlay item of the crop tool's grid guide.
    auto* overlay = new CropOverlayItem;
    scene.addItem(overlay);
    const CropFrameMath::Nodes start = CropFrameMath::FrameNodes(QRect(0, 0, 9000, 4000));
    double dragged = 0;
    double placed = 0;
    for (auto _ : state)
    {
        CropFrameMath::HandleDrag drag;
        drag.reference = CropFrameMath::Corners(start);
        drag.pressed = start;
        drag.nodes = start;
        drag.node = 4;
        double begin = CropBenchNow();
        for (int i = 0; i < kCropDrags; ++i)
        {
            // The mouse goes from (9000, 4000) at i = 0 to (8001, 3500.5) at i = 999. No two steps
            // share a position, so each pass has a new one to work from.
            drag.mouse = QPointF(9000 - i, 4000 - i / 2.0);
            drag.Apply();
            for (size_t n = 0; n < nodes.size(); ++n)
                nodes[n]->setPos(drag.nodes[n]);
            overlay->setPath(CropFrameMath::GridPath(drag.nodes));
        }
        dragged += CropBenchNow() - begin;
        begin = CropBenchNow();
        for (int i = 0; i < kCropDrags; ++i)
        {
            // The offset differs between consecutive steps, for example (6, 1) at i = 6 and (0, 2)
            // at i = 7, because QGraphicsItem::setPos returns early when the position is unchanged
            // and the baseline would then measure next to nothing.
            for (size_t n = 0; n < nodes.size(); ++n)
                nodes[n]->setPos(start[n] + QPointF(i % 7, i % 5));
        }
        placed += CropBenchNow() - begin;
    }
    state.counters["drags_ms"] = dragged / double(state.iterations());
    state.counters["setpos_ms"] = placed / double(state.iterations());
    state.counters["ratio_to_setpos"] = placed > 0 ? dragged / placed : 0;
}

void BM_StripedOutline(benchmark::State& state)
{
    // The cast is unchecked, so factory key 2 has to yield a RectangleItem. The unique_ptr owns
    // it, and the painter, declared later, is destroyed before the item it was given.
    auto* rectangle = static_cast<RectangleItem*>(GeometryItem::ItemFactory.Create(2));
    std::unique_ptr<GeometryItem> item(rectangle);
    rectangle->setRect(QRectF(0, 0, 6000, 4000));
    VNSelectionPainter painter(item.get());
    QImage image(6002, 4002, QImage::Format_ARGB32_Premultiplied);
    double striped = 0;
    double solid = 0;
    for (auto _ : state)
    {
        image.fill(Qt::white);
        double begin = CropBenchNow();
        {
            // The inner block ends the QPainter before the clock is read, so starting and
            // finishing the paint count in both halves alike.
            QPainter on(&image);
            on.translate(3001, 2001);
            painter.paint(&on, nullptr, nullptr, 0);
        }
        striped += CropBenchNow() - begin;
        begin = CropBenchNow();
        {
            QPainter on(&image);
            on.translate(3001, 2001);
            QPen pen(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            pen.setCosmetic(true);
            on.setPen(pen);
            on.drawPath(item->geometryPath());
        }
        solid += CropBenchNow() - begin;
    }
    state.counters["striped_ms"] = striped / double(state.iterations());
    state.counters["solid_ms"] = solid / double(state.iterations());
    state.counters["ratio_to_solid"] = solid > 0 ? striped / solid : 0;
}

BENCHMARK(BM_HandleDragWithGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_StripedOutline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the QApplication is constructed, which picks its platform plug-in then;
    // the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
