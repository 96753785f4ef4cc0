// The previews of the tint, photo filter, colorize, black and white,
// threshold, colour enhancer and colour temperature widgets over a 6000 x 4000
// layer, each run as the dialog runs it (SetImage, then the pool computes
// until ImageReady), against a one-thread loop of a 256-entry table over the
// same pixels in the same run. The enhancer is also timed in its two parts:
// its stretch through the tile template against the table loop, and its count
// of the whole layer against a one-thread plain count. Colorize and
// temperature work through the HSL colour model per pixel and stand apart.
// Every timed run works on a fresh copy of the layer, so both pay for the
// copy of the tiles they write; the counter ratio is the run's time over its
// baseline's. The slider steps (BenchSliderStep.h) of brightness/contrast,
// hue/saturation, levels, curves, colorize and temperature stand last, each
// against the table loop over the same layer.
#include "BenchSliderStep.h"
#include "BenchTableLoop.h"
#include "KLAdjustmentProcessingTemplate.h"
#include "KLBlackAndWhiteWidget.h"
#include "KLBrightnessContrastWidget.h"
#include "KLColorEnhancerWidget.h"
#include "KLColorizeWidget.h"
#include "KLCurvesWidget.h"
#include "KLHueSaturationWidget.h"
#include "KLIterativeAdjustmentTransformation.h"
#include "KLLevelsTransformations.h"
#include "KLLevelsWidget.h"
#include "KLPhotoFilterWidget.h"
#include "KLTemperatureWidget.h"
#include "KLThresholdWidget.h"
#include "KLTintWidget.h"
#include "private/KLColorEnhancerRanges.h"

#include <QtCore/QEventLoop>
#include <QtCore/QReadWriteLock>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>
#include <optional>

namespace
{
constexpr int kWidgetWidth = 6000;
constexpr int kWidgetHeight = 4000;

void WidgetTableLoop(BenchImage& image)
{
    static const BenchByteTable table = BenchHalvingTable();
    BenchTableLoop(image, table);
}

// The baseline of the count: four histograms of every pixel, one thread.
void WidgetPlainCount(const BenchImage& image)
{
    std::vector<int> red(256), green(256), blue(256), all(256);
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            int width = 0;
            int height = 0;
            image.GetTileSize(ty, tx, width, height);
            KLTileReadLock lock(image.GetTile(tx, ty)->constData());
            const auto* pixels = reinterpret_cast<const KLRGBA32i*>(lock.Data());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const KLRGBA32i& p = pixels[y * 128 + x];
                    ++red[p.r];
                    ++green[p.g];
                    ++blue[p.b];
                }
        }
    for (size_t level = 0; level < 256; ++level)
        all[level] = red[level] + green[level] + blue[level];
    benchmark::DoNotOptimize(all.data());
}

// Made on first use and released by main before the tile store goes, since
// its tiles must go back to the store that gave them.
std::optional<BenchImage>& WidgetLayerSlot()
{
    static std::optional<BenchImage> layer;
    return layer;
}

const BenchImage& WidgetLayer()
{
    std::optional<BenchImage>& layer = WidgetLayerSlot();
    if (!layer)
    {
        layer.emplace(BenchPhoto(kWidgetWidth, kWidgetHeight, 5));
        BenchWarmTiles(*layer, WidgetTableLoop);
    }
    return *layer;
}

// run against baseline, each on its own copy of the layer.
void WidgetAgainst(benchmark::State& state, const BenchImageStep& baseline, const BenchImageStep& run)
{
    BenchAgainst(state, WidgetLayer(), baseline, run);
}

// The widget's preview from SetImage to ImageReady.
template <class Widget>
void WidgetPreview(benchmark::State& state, const typename Widget::Params& params)
{
    WidgetAgainst(state, WidgetTableLoop, [&params](BenchImage& image) {
        Widget widget(true);
        widget.SetValue(params);
        QEventLoop loop;
        QObject::connect(&widget, &KLAdjustmentWidget::ImageReady, &loop, &QEventLoop::quit);
        widget.SetImage(image, BenchImage(), QPoint(), QRect());
        loop.exec();
        image = widget.AdjustedImage();
    });
}

void BM_TintPreview(benchmark::State& state)
{
    KLTintWidget::Params params;
    params.type = KLTintWidget::NTSC;
    WidgetPreview<KLTintWidget>(state, params);
}
void BM_TintRGBPreview(benchmark::State& state)
{
    KLTintWidget::Params params;
    params.type = KLTintWidget::RGB;
    WidgetPreview<KLTintWidget>(state, params);
}
void BM_PhotoFilterPreview(benchmark::State& state)
{
    WidgetPreview<KLPhotoFilterWidget>(state, KLPhotoFilterWidget::Params());
}
void BM_BlackAndWhitePreview(benchmark::State& state)
{
    KLBlackAndWhiteWidget::Params params;
    params.mode = 4;
    WidgetPreview<KLBlackAndWhiteWidget>(state, params);
}
void BM_ThresholdPreview(benchmark::State& state)
{
    WidgetPreview<KLThresholdWidget>(state, KLThresholdWidget::Params());
}
void BM_ColorEnhancerPreview(benchmark::State& state)
{
    WidgetPreview<KLColorEnhancerWidget>(state, KLColorEnhancerWidget::Params());
}
void BM_ColorizePreview(benchmark::State& state)
{
    WidgetPreview<KLColorizeWidget>(state, KLColorizeWidget::Params());
}
void BM_TemperaturePreview(benchmark::State& state)
{
    KLTemperatureWidget::Params params;
    params.temperature = 3000;
    params.tint = 20;
    WidgetPreview<KLTemperatureWidget>(state, params);
}

// The enhancer's stretch alone, as its preview runs it once the ranges are kept.
void BM_ColorEnhancerStretch(benchmark::State& state)
{
    const KLColorEnhancerRanges::Ranges ranges =
        KLColorEnhancerRanges::RangesOf(KLColorEnhancerRanges::Count(WidgetLayer()));
    int input[4][2] = {{0, 255},
                       {ranges.red[0], ranges.red[1]},
                       {ranges.green[0], ranges.green[1]},
                       {ranges.blue[0], ranges.blue[1]}};
    const int output[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const double gamma[4] = {1, 1, 1, 1};
    KLColorEnhancerTransformation enhancer;
    enhancer.SetLevels(KLLevelsTransformation(input, output, gamma));
    enhancer.SetAmountData(80);
    using Stretch = KLIterativeAdjustmentTransformation<KLColorEnhancerTransformation>;
    WidgetAgainst(state, WidgetTableLoop, [&enhancer](BenchImage& image) {
        QReadWriteLock guard;
        bool cancel = false;
        KLAdjustmentProcessingTemplate<Stretch> processing(guard, cancel, Stretch(enhancer));
        KLAdjustmentProcessing::JobData data;
        data.source = image;
        image = processing.Process(data);
    });
}

// The enhancer's count of the whole layer against a one-thread plain count.
void BM_ColorEnhancerCount(benchmark::State& state)
{
    WidgetAgainst(state, WidgetPlainCount, [](BenchImage& image) {
        const KLColorEnhancerRanges::Histograms counted = KLColorEnhancerRanges::Count(image);
        benchmark::DoNotOptimize(counted.common.data());
    });
}

// A step of the widget between two values, against the table loop over a
// fresh copy of the same layer.
template <class Widget>
void WidgetStep(benchmark::State& state, const typename Widget::Params& first, const typename Widget::Params& second)
{
    BenchSliderStep<Widget>(
        state, [&first, &second](Widget& widget, bool flip) { widget.SetValue(flip ? second : first); },
        [] {
            BenchImage copy = BenchStepLayers().back();
            WidgetTableLoop(copy);
            benchmark::ClobberMemory();
        });
}

void BM_BrightnessContrastStep(benchmark::State& state)
{
    KLBrightnessContrastWidget::Params first;
    first.brightness = 20;
    first.contrast = -10;
    KLBrightnessContrastWidget::Params second = first;
    second.brightness = 21;
    WidgetStep<KLBrightnessContrastWidget>(state, first, second);
}
void BM_HueSaturationStep(benchmark::State& state)
{
    KLHueSaturationWidget::Params first;
    first.hue = 120;
    first.saturation = 30;
    first.lightness = -10;
    KLHueSaturationWidget::Params second = first;
    second.hue = 121;
    WidgetStep<KLHueSaturationWidget>(state, first, second);
}
void BM_LevelsStep(benchmark::State& state)
{
    KLLevelsWidget::Params first;
    first.input[0][0] = 10;
    first.input[0][1] = 240;
    first.gamma[0] = 1.2;
    KLLevelsWidget::Params second = first;
    second.gamma[0] = 1.3;
    WidgetStep<KLLevelsWidget>(state, first, second);
}
void BM_CurvesStep(benchmark::State& state)
{
    KLCurvesWidget::Params first;
    first.curves[0] = {QPoint(0, 0), QPoint(128, 150), QPoint(255, 255)};
    KLCurvesWidget::Params second = first;
    second.curves[0][1] = QPoint(128, 160);
    WidgetStep<KLCurvesWidget>(state, first, second);
}
void BM_ColorizeStep(benchmark::State& state)
{
    KLColorizeWidget::Params first;
    KLColorizeWidget::Params second = first;
    second.amount = first.amount + 1;
    WidgetStep<KLColorizeWidget>(state, first, second);
}
void BM_TemperatureStep(benchmark::State& state)
{
    KLTemperatureWidget::Params first;
    first.temperature = 3000;
    first.tint = 20;
    KLTemperatureWidget::Params second = first;
    second.temperature = 3100;
    WidgetStep<KLTemperatureWidget>(state, first, second);
}
} // namespace

BENCHMARK(BM_TintPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TintRGBPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhotoFilterPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BlackAndWhitePreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ThresholdPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColorEnhancerPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColorEnhancerStretch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColorEnhancerCount)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColorizePreview)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TemperaturePreview)->Unit(benchmark::kMillisecond)->Iterations(2);
// Argument 0: fit to window; 1: 100 %.
BENCHMARK(BM_BrightnessContrastStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_HueSaturationStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_LevelsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_CurvesStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_ColorizeStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_TemperatureStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

int main(int argc, char** argv)
{
    // The widgets need an application; no screen is needed.
    int qtArgc = 3;
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
    QApplication application(qtArgc, qtArgv);
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    BenchReleaseStepLayers();
    WidgetLayerSlot().reset();
    return 0;
}
