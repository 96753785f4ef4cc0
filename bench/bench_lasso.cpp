// A lasso built as the selection tool builds it: a polyline from the item
// factory, visible in a scene, one addPoint per mouse move with the events of
// that move processed before the next, to 1000 and to 4000 vertices. Beside it
// the baseline: one QGraphicsPathItem::setPath of the same finished path in a
// scene. The counters give the time per append, the baseline, their ratio, and
// (at 4000) the time per append over that at 1000, which must stay at most 5:
// the cost of an append must not grow with the lasso. Times are the calling
// thread's CPU time, so that other load on the machine does not skew them.
#include "BenchSupport.h"
#include "GeometryItem.h"
#include "PolylineItem.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace
{
double LassoThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A hand-drawn loop: a wobbling spiral, one point per mouse move.
std::vector<QPointF> LassoPoints(int count)
{
    std::vector<QPointF> points;
    points.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const double t = double(i) / 40.0;
        const double radius = 200.0 + 60.0 * std::sin(t * 3.1) + double(i) * 0.05;
        points.emplace_back(500.0 + radius * std::cos(t), 500.0 + radius * std::sin(t));
    }
    return points;
}

// Seconds to build one lasso of the points, the events of each move processed.
double BuildLasso(const std::vector<QPointF>& points)
{
    QGraphicsScene scene(0, 0, 1000, 1000);
    std::unique_ptr<GeometryItem> item(GeometryItem::ItemFactory.Create(4));
    auto* lasso = static_cast<PolylineItem*>(item.get());
    lasso->setPen(QPen(Qt::black, 0));
    scene.addItem(lasso);
    QCoreApplication::processEvents();
    const double start = LassoThreadSeconds();
    for (const QPointF& p : points)
    {
        benchmark::DoNotOptimize(lasso->addPoint(p));
        QCoreApplication::processEvents();
    }
    const double seconds = LassoThreadSeconds() - start;
    scene.removeItem(lasso);
    return seconds;
}

// Seconds for one setPath of the finished path on a path item in a scene.
double SetPathOnce(const std::vector<QPointF>& points)
{
    QGraphicsScene scene(0, 0, 1000, 1000);
    auto* item = new QGraphicsPathItem;
    item->setPen(QPen(Qt::black, 0));
    scene.addItem(item);
    QPainterPath path;
    path.moveTo(points.front());
    for (const QPointF& p : points)
        path.lineTo(p);
    QCoreApplication::processEvents();
    const double start = LassoThreadSeconds();
    item->setPath(path);
    QCoreApplication::processEvents();
    return LassoThreadSeconds() - start;
}

std::map<int, double>& PerAppendByCount()
{
    static std::map<int, double> seconds;
    return seconds;
}

void LassoAppend(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<QPointF> points = LassoPoints(count);
    double build = 0.0;
    double setPath = 1e30;
    for (auto _ : state)
    {
        build += BuildLasso(points);
        for (int run = 0; run < 5; ++run)
            setPath = std::min(setPath, SetPathOnce(points));
    }
    const double perAppend = build / double(state.iterations()) / double(count);
    PerAppendByCount()[count] = perAppend;
    state.counters["append us"] = perAppend * 1e6;
    state.counters["setPath us"] = setPath * 1e6;
    state.counters["append/setPath"] = perAppend / setPath;
    const auto smaller = PerAppendByCount().find(1000);
    if (count > 1000 && smaller != PerAppendByCount().end())
        state.counters["append/append@1000"] = perAppend / smaller->second;
}
} // namespace

BENCHMARK(LassoAppend)->Arg(1000)->Arg(4000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // The scene needs a widget application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
