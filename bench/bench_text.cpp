// Painting a text of 200 characters (DejaVu Sans, 48 pixels) into a tiled
// image: plain, deformed (flag wave and perspective) and rotated, with the
// outline cached as a text layer has it between edits, and once with the
// outline laid out afresh as after every keystroke. Prints megapixels of
// image and characters painted per second.
#include "BenchSupport.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTextHelper.h"
#include "KLTileManager.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QTransform>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
constexpr int Characters = 200;

enum class Kind
{
    Plain,
    Deformed,
    Rotated,
    Relayout
};

QFont TextFont()
{
    const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(48);
    return font;
}

QString Text()
{
    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    QString text;
    while (text.size() < Characters)
        text += words;
    return text.left(Characters);
}

void Paint(benchmark::State& state, Kind kind)
{
    KLTextHelper helper(2.0f);
    helper.SetFont(TextFont());
    helper.SetText(Text());
    helper.SetColor(QColor(30, 60, 200));
    helper.SetRenderMode(2);
    if (kind == Kind::Deformed) {
        helper.SetStyle(1);
        helper.SetBend(40);
        helper.SetHDistortion(10);
        helper.SetVDistortion(10);
    }
    if (kind == Kind::Rotated)
        helper.SetTransform(QMatrix4x4(QTransform().rotate(15)));

    double pixels = 0;
    for (auto _ : state) {
        if (kind == Kind::Relayout)
            helper.SetText(Text());
        QPointF offset;
        const KLTextHelper::Image image = helper.CreateImageByTextWithDeformation(offset);
        pixels += double(image.GetWidth()) * image.GetHeight();
        benchmark::DoNotOptimize(image.GetTilesAcross());
    }
    state.counters["MPixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
    state.counters["chars/s"] =
        benchmark::Counter(double(Characters) * double(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE(Paint, plain, Kind::Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Paint, deformed, Kind::Deformed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Paint, rotated, Kind::Rotated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Paint, relayout_plain, Kind::Relayout)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    return 0;
}
