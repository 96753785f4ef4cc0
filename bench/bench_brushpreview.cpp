// The brush preview's stroke at the brush panel's width (340 x 90) with a
// 50-pixel tip, airbrush off and at 0.5: from handing the brush to the trace
// processor to the completed stroke, against one QPainter::drawImage per dab
// of the same tips at the same centres measured beside it (aim: within 6x
// without and 12x with the airbrush, as a dab recomposes only its own
// rectangle). The run prints its ratio to that baseline.
#include "BenchSupport.h"
#include "IBrush.h"
#include "VNBrushPreviewFunction.h"
#include "VNBrushTracePaintProcessor.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

#include <cmath>

namespace
{
// A round 50-pixel tip with a soft edge.
class PreviewBenchBrush : public IBrush
{
public:
    explicit PreviewBenchBrush(double airbrush)
        : intensity(airbrush)
    {
        image = QImage(50, 50, QImage::Format_ARGB32);
        for (int y = 0; y < 50; ++y)
        {
            for (int x = 0; x < 50; ++x)
            {
                const double r = std::hypot(x - 24.5, y - 24.5) / 25.0;
                image.setPixel(x, y, qRgba(20, 40, 200, r >= 1 ? 0 : int(255 * (1 - r * r))));
            }
        }
    }
    ~PreviewBenchBrush() override = default;
    bool GetFlipX() const override { return false; }
    bool GetFlipY() const override { return false; }
    double GetAngle() const override { return 0; }
    double GetHardness() const override { return 50; }
    const QIcon& GetIcon(const QColor&) const override { return icon; }
    const QPixmap& GetPixmap(const QColor&) const override { return pixmap; }
    const QString& GetName() const override { return name; }
    const QImage& GetImage() const override { return image; }
    QSize GetBoundingSize() const override { return image.size(); }
    double GetRoundness() const override { return 100; }
    const QPainterPath& GetShape() const override { return shape; }
    int GetSize() const override { return 50; }
    double GetSpacing() const override { return 25; }
    const QString& GetTypeID() const override { return name; }
    bool SupportsHardness() const override { return true; }
    bool SupportsResize() const override { return true; }
    void SetAngle(double) override {}
    void SetFlipX(bool) override {}
    void SetFlipY(bool) override {}
    void SetSize(int) override {}
    void SetHardness(double) override {}
    void SetName(const QString&) override {}
    void SetRoundness(double) override {}
    void SetSpacing(double) override {}
    bool GetUseAirbrush() const override { return intensity < 1.0; }
    void SetUseAirbrush(bool) override {}
    void SetAirbrushIntensity(double) override {}
    double GetAirbrushIntensity() const override { return intensity; }
    bool Serialize(QIODevice*) const override { return false; }
    bool Deserialize(QIODevice*) override { return false; }
    bool GetUseRoundness() const override { return false; }
    void SetUseRoundness(bool) override {}

private:
    double intensity;
    QImage image;
    QIcon icon;
    QPixmap pixmap;
    QPainterPath shape;
    QString name;
};

// The preview's paint function, remembering the dab centres for the baseline.
class PreviewBenchFunction : public VNBrushPreviewFunction
{
public:
    QRect PaintDab(const IBrush* brush, QPointF centre, int step)
    {
        centres << centre;
        return VNBrushPreviewFunction::PaintDab(brush, centre, step);
    }
    QList<QPointF> centres;
};

// The preview's stroke: a sine of a tenth of the height, half a tip in from
// both ends.
QPainterPath PreviewBenchPath(int w, int h)
{
    const double c = 25;
    const double e = w - c;
    auto y = [h, e](double x) { return h * 0.5 - std::sin(x * 6.283185307179586 / e) * h * 0.1; };
    QPainterPath path(QPointF(c, y(c)));
    for (double x = c + 1; x <= e; x += 1)
        path.lineTo(x, y(x));
    return path;
}

void PreviewStroke(benchmark::State& state)
{
    const PreviewBenchBrush brush(state.range(0) / 100.0);
    const QPainterPath path = PreviewBenchPath(340, 90);
    QImage canvas(340, 90, QImage::Format_ARGB32);
    QImage baseline(340, 90, QImage::Format_ARGB32);
    double ours = 0;
    double base = 0;
    for (auto _ : state)
    {
        PreviewBenchFunction function;
        function.SetTarget(&canvas);
        VNBrushTracePaintProcessor<PreviewBenchFunction> processor(&function);
        QEventLoop loop;
        QObject::connect(&processor, &VNBrushTraceProcessor::Complete, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        processor.OnBrush(const_cast<PreviewBenchBrush*>(&brush));
        processor.OnClear();
        processor.OnPath(new QPainterPath(path));
        processor.OnEnd();
        loop.exec();
        ours += clock.nsecsElapsed();

        clock.restart();
        baseline.fill(Qt::transparent);
        {
            QPainter painter(&baseline);
            for (const QPointF& centre : qAsConst(function.centres))
                painter.drawImage(centre - QPointF(25, 25), brush.GetImage());
        }
        base += clock.nsecsElapsed();
        benchmark::DoNotOptimize(canvas.bits());
        benchmark::DoNotOptimize(baseline.bits());
    }
    state.counters["ratio_to_drawImage"] = base > 0 ? ours / base : 0;
    state.counters["preview_ms"] = ours / 1e6 / double(state.iterations());
    state.counters["baseline_ms"] = base / 1e6 / double(state.iterations());
}
BENCHMARK(PreviewStroke)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
