// The pattern picker as several tools build it at start-up: a picker over 100
// pattern files of 256 x 256 pixels, against the same 100 QImage::load calls
// measured beside it (aim: within 1.5x). The run prints its ratio to that
// baseline.
#include "BenchSupport.h"
#include "PatternSelectWidget.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

namespace
{
constexpr int kPatternBenchFiles = 100;

// Smooth colours with a little noise, so that the files compress as real
// textures do rather than to nothing.
QImage PatternBenchImage(int variant)
{
    QImage image(256, 256, QImage::Format_RGB32);
    quint32 noise = quint32(variant) * 2654435761u + 1u;
    for (int y = 0; y < 256; ++y)
    {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 256; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            const int n = int((noise >> 24) & 15u);
            row[x] = qRgb((x + n + variant) & 255, (y + n) & 255, ((x + y) / 2 + variant * 3 + n) & 255);
        }
    }
    return image;
}

struct PatternBenchFiles
{
    PatternBenchFiles()
    {
        for (int i = 0; i < kPatternBenchFiles; ++i)
        {
            const QString path = folder.filePath(QStringLiteral("pattern%1.png").arg(i, 3, 10, QLatin1Char('0')));
            PatternBenchImage(i).save(path, "PNG");
            paths << path;
        }
    }
    QTemporaryDir folder;
    QStringList paths;
};

void PickerOverPatternFiles(benchmark::State& state)
{
    static const PatternBenchFiles files;
    double ours = 0;
    double base = 0;
    for (auto _ : state)
    {
        QElapsedTimer clock;
        clock.start();
        {
            PatternSelectWidget picker(nullptr);
            for (const QString& path : files.paths)
                picker.AddItem(path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
            benchmark::DoNotOptimize(picker.ItemsCount());
        }
        ours += clock.nsecsElapsed();
        clock.restart();
        for (const QString& path : files.paths)
        {
            QImage image;
            benchmark::DoNotOptimize(image.load(path));
        }
        base += clock.nsecsElapsed();
    }
    state.counters["ratio_to_load"] = base > 0 ? ours / base : 0;
    state.counters["picker_ms"] = ours / 1e6 / double(state.iterations());
    state.counters["baseline_ms"] = base / 1e6 / double(state.iterations());
}

BENCHMARK(PickerOverPatternFiles)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
