// The gaussian blur filter over a 6000 x 4000 layer at sigma 5, 20 and 40: the
// filter's Apply (its job, as styles and batches run it) and the dialog's
// preview (SetImage to ImageReady of the settings widget), each against the
// bare gaussian blur processing run on the same pixels in the same run; and
// the image library's box approximation of a gaussian (KLGaussianBlur) for
// comparison. Every timed run works on a copy of the layer that shares its
// tiles, so all pay for copying the tiles they write; the counter
// ratio_vs_processing is the run's time over the processing's. Last, the
// slider step of the dialog between radius 39 and 40 (BenchSliderStep.h),
// against libvips' gaussblur of the same pixels at the same sigma (the vips
// program run on a file of them, its reading and writing included) when the
// program is present, else against nothing (ratio 0).
#include "BenchSliderStep.h"
#include "BenchSupport.h"
#include "KLFilterConstants.h"
#include "KLFilterProcessingBlur.h"
#include "KLGaussianBlur.h"
#include "KLGaussianBlurFilter.h"
#include "KLGaussianBlurWidget.h"

#include <QtCore/QDataStream>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtCore/QReadWriteLock>
#include <QtWidgets/QApplication>

#include <chrono>
#include <memory>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Made in main after the tile store and released before it.
std::unique_ptr<BenchImage> g_layer;

const BenchImage& Layer()
{
    return *g_layer;
}

BenchImage Processing(const BenchImage& source, double sigma)
{
    QReadWriteLock guard;
    bool cancel = false;
    KLGaussianBlurProcessing processing(guard, cancel);
    KLGaussianBlurProcessing::BlurData data;
    data.source = source;
    data.radius = sigma;
    return processing.run(data);
}

// Times run(copy of the layer) and the processing alternately.
template <class Run>
void RunAgainstProcessing(benchmark::State& state, Run run)
{
    const double sigma = double(state.range(0));
    double measured = 0.0;
    double baseline = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        BenchImage processed = Processing(Layer(), sigma);
        benchmark::DoNotOptimize(processed.GetWidth());
        baseline += Seconds(Clock::now() - start);

        BenchImage copy = Layer();
        start = Clock::now();
        run(copy, sigma);
        benchmark::ClobberMemory();
        measured += Seconds(Clock::now() - start);
    }
    state.counters["ratio_vs_processing"] = measured / baseline;
    state.counters["run_ms"] = measured * 1e3 / double(state.iterations());
    state.counters["processing_ms"] = baseline * 1e3 / double(state.iterations());
}

QByteArray SessionBlock(double sigma)
{
    QByteArray record("VNGaussianBlur 1.00000");
    {
        QDataStream stream(&record, QIODevice::Append);
        stream.setVersion(QDataStream::Qt_5_5);
        stream << sigma;
    }
    QByteArray block;
    QDataStream stream(&block, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_5);
    stream << qint32(1) << qint32(Filter::SessionRecordRole) << QVariant(record);
    return block;
}

void BM_GaussianFilterApply(benchmark::State& state)
{
    KLGaussianBlurFilter filter;
    const QString session = filter.CreateSession();
    filter.SetSessionData(session, SessionBlock(double(state.range(0))));
    RunAgainstProcessing(state, [&filter, &session](BenchImage& image, double) {
        benchmark::DoNotOptimize(filter.Apply(session, &image, QRect(0, 0, kWidth, kHeight), QSize()));
    });
    filter.ReleaseSession(session);
}

void BM_GaussianFilterPreview(benchmark::State& state)
{
    KLGaussianBlurWidget widget(true);
    KLGaussianBlurProcessing::Params params;
    params.radius = double(state.range(0));
    widget.SetValue(params);
    RunAgainstProcessing(state, [&widget](BenchImage& image, double) {
        QEventLoop loop;
        QObject::connect(&widget, &KLFilterWidgetBase::ImageReady, &loop, &QEventLoop::quit);
        widget.SetImage(image, BenchImage(), QPoint(), QRect());
        loop.exec();
        benchmark::DoNotOptimize(widget.GetProcessingResult().GetWidth());
    });
}

void BM_GaussianBoxApproximation(benchmark::State& state)
{
    RunAgainstProcessing(state, [](BenchImage& image, double sigma) {
        KLGaussianBlur(int(sigma))(image, QRect(0, 0, kWidth, kHeight));
    });
}

// The top layer of the step's document as a file vips reads, once per run.
QString VipsInput(const QTemporaryDir& folder)
{
    const BenchImage& layer = BenchStepLayers().back();
    QImage image(kStepWidth, kStepHeight, QImage::Format_RGB32);
    for (int y = 0; y < kStepHeight; ++y)
        layer.GetRow(unsigned(y), image.scanLine(y), unsigned(kStepWidth * 4));
    const QString path = folder.filePath(QStringLiteral("layer.ppm"));
    image.save(path, "PPM");
    return path;
}

void BM_GaussianStep(benchmark::State& state)
{
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    QTemporaryDir folder;
    const QString input = vips.isEmpty() ? QString() : VipsInput(folder);
    const QString output = folder.filePath(QStringLiteral("blurred.v"));
    BenchSliderStep<KLGaussianBlurWidget>(
        state,
        [](KLGaussianBlurWidget& widget, bool flip) {
            KLGaussianBlurProcessing::Params params;
            params.radius = flip ? 39.0 : 40.0;
            widget.SetValue(params);
        },
        [&vips, &input, &output] {
            if (!vips.isEmpty())
                QProcess::execute(vips, {QStringLiteral("gaussblur"), input, output, QStringLiteral("40")});
        });
}

BENCHMARK(BM_GaussianFilterApply)->Arg(5)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_GaussianFilterPreview)->Arg(5)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_GaussianBoxApproximation)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
// Argument 0: fit to window; 1: 100 %.
BENCHMARK(BM_GaussianStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    // The preview's widget needs the application object; no screen is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchTileStore store;
    g_layer = std::make_unique<BenchImage>(BenchPhoto(kWidth, kHeight, 3));
    RunBenchmarks(argc, argv);
    BenchReleaseStepLayers();
    g_layer.reset();
    return 0;
}
