// The selection mask builder over a 10000 x 10000 mask, each beside a plain
// baseline in the same run: an ellipse at feather 0 against one
// non-antialiased QPainter::fillPath of the same path into a QImage; the
// ellipse at feather 50 against that fill plus three KLBoxBlur(50) passes of
// the QImage; and a 20000-point lasso at feather 0 against its fill. The
// counters give both times, the ratio (builder over baseline) and the slowest
// single step of the builder, which bounds how late a cancel is seen.
#include "BenchSupport.h"
#include "KLBoxBlur.h"
#include "VNSelectionMaskBuilder.h"

#include <QtCore/QRect>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>

namespace
{
constexpr int Side = 10000;

QPainterPath SelectionBenchEllipse()
{
    QPainterPath path;
    path.addEllipse(QRectF(300, 700, Side - 900, Side - 1500));
    return path;
}

// A closed free-hand outline of 20000 points winding round the centre.
QPainterPath SelectionBenchLasso()
{
    QPainterPath path;
    const int points = 20000;
    for (int i = 0; i < points; ++i)
    {
        const double t = 2.0 * M_PI * i / points;
        const double r = Side * (0.3 + 0.12 * std::sin(7.0 * t) + 0.05 * std::sin(53.0 * t));
        const QPointF p(Side / 2.0 + r * std::cos(t), Side / 2.0 + r * std::sin(t));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

double SelectionBenchBaseline(const QPainterPath& path, int feather)
{
    return BenchTimeMs([&path, feather] {
        QImage image(Side, Side, QImage::Format_ARGB32);
        image.fill(0);
        {
            QPainter painter(&image);
            painter.fillPath(path, QColor(0, 0, 0, 255));
        }
        if (feather != 0)
        {
            const KLBoxBlur blur(feather);
            for (int cycle = 0; cycle < 3; ++cycle)
                blur(image, QRect());
        }
        benchmark::DoNotOptimize(image.constBits());
    });
}

void SelectionBenchRun(benchmark::State& state, const QPainterPath& path, int feather)
{
    for (auto _ : state)
    {
        const double baseline = SelectionBenchBaseline(path, feather);
        double slowest = 0.0;
        const double builder = BenchTimeMs([&path, feather, &slowest] {
            VNSelectionMaskBuilder::Mask mask(Side, Side);
            mask.Fill(KLRGBA32i());
            VNSelectionMaskBuilder steps(&mask, path, feather);
            const int count = steps.GetStepCount();
            for (int i = 0; i < count; ++i)
                slowest = std::max(slowest, BenchTimeMs([&steps] { steps.Step(); }));
        });
        state.SetIterationTime(builder / 1000.0);
        state.counters["builder_ms"] = builder;
        state.counters["baseline_ms"] = baseline;
        state.counters["ratio"] = builder / baseline;
        state.counters["slowest_step_ms"] = slowest;
    }
}

void BM_EllipseSharp(benchmark::State& state)
{
    SelectionBenchRun(state, SelectionBenchEllipse(), 0);
}

void BM_EllipseFeather50(benchmark::State& state)
{
    SelectionBenchRun(state, SelectionBenchEllipse(), 50);
}

void BM_Lasso20000(benchmark::State& state)
{
    SelectionBenchRun(state, SelectionBenchLasso(), 0);
}

BENCHMARK(BM_EllipseSharp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EllipseFeather50)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lasso20000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    return 0;
}
