#pragma once
// A slider step of an operation's dialog on the top layer of a 6000 x 4000
// document of five layers: the settings widget computes its opening preview,
// then each timed step sets the other of two values and announces the change
// as the controls do (the widget's 50 ms pause included), until the first
// ImageReady (step_ms: the part of the layer the view shows) and until the
// computation ended (whole_ms: the rest, done in the background). The view is
// 1920 x 1080, either fit to window (all of the layer shows, at scale 0.27)
// or at 100 % centred on the layer. Each step is timed against a baseline run beside it
// on an idle pool; the counter ratio is step_ms over the baseline's.

#include "BenchSupport.h"
#include "KLOperationWidget.h"

#include <QtCore/QEventLoop>

#include <functional>
#include <vector>

constexpr int kStepWidth = 6000;
constexpr int kStepHeight = 4000;

// The five layers, made at first use; the steps work on the last (the top).
// They must go before the tile store: main calls BenchReleaseStepLayers.
inline std::vector<BenchImage>& BenchStepLayerStore()
{
    static std::vector<BenchImage> layers;
    return layers;
}

inline const std::vector<BenchImage>& BenchStepLayers()
{
    std::vector<BenchImage>& layers = BenchStepLayerStore();
    for (quint32 variant = quint32(layers.size()) + 1; variant <= 5; ++variant)
        layers.push_back(BenchPhoto(kStepWidth, kStepHeight, variant));
    return layers;
}

inline void BenchReleaseStepLayers()
{
    BenchStepLayerStore().clear();
}

// What the view shows of the layer: all of it fit to window, or 1920 x 1080
// centred at 100 %.
inline QRect BenchStepViewArea(bool actualPixels)
{
    if (!actualPixels)
        return QRect(0, 0, kStepWidth, kStepHeight);
    return QRect((kStepWidth - 1920) / 2, (kStepHeight - 1080) / 2, 1920, 1080);
}

// How the view samples the layer: fit to window or at 100 %.
inline KLOperationWidget::ViewSampling BenchStepViewSampling(bool actualPixels)
{
    return {QSize(kStepWidth, kStepHeight), QPoint(), actualPixels ? 1.0 : 1080.0 / kStepHeight};
}

// setValue(widget, flip) puts the first (false) or second (true) value into
// the widget's controls.
template <class Widget>
void BenchSliderStep(benchmark::State& state, const std::function<void(Widget&, bool)>& setValue,
                     const std::function<void()>& baseline)
{
    const BenchImage& layer = BenchStepLayers().back();
    Widget widget(true);
    widget.SetViewArea(BenchStepViewArea(state.range(0) != 0));
    widget.SetViewSampling(BenchStepViewSampling(state.range(0) != 0));
    setValue(widget, false);
    // The widget announces the end of every computation by putting its
    // progress back to 0..100.
    bool shown = false;
    bool ended = false;
    QEventLoop loop;
    QObject::connect(&widget, &KLOperationWidget::ImageReady, &loop, [&shown, &loop] {
        shown = true;
        loop.quit();
    });
    QObject::connect(&widget, &KLOperationWidget::ProgressRangeChanged, &loop,
                     [&ended, &loop](int minimum, int maximum) {
                         if (minimum == 0 && maximum == 100)
                         {
                             ended = true;
                             loop.quit();
                         }
                     });
    const auto waitFor = [&loop](const bool& flag) {
        while (!flag)
            loop.exec();
    };
    widget.SetImage(layer, BenchImage(), QPoint(), QRect());
    waitFor(ended);

    double step = 0.0;
    double whole = 0.0;
    double base = 0.0;
    bool flip = false;
    for (auto _ : state)
    {
        base += BenchTimeMs(baseline);
        flip = !flip;
        setValue(widget, flip);
        shown = false;
        ended = false;
        const auto start = std::chrono::steady_clock::now();
        emit widget.DataChanged();
        waitFor(shown);
        step += BenchMs(std::chrono::steady_clock::now() - start);
        waitFor(ended);
        whole += BenchMs(std::chrono::steady_clock::now() - start);
    }
    const double n = double(state.iterations());
    state.counters["step_ms"] = step / n;
    state.counters["whole_ms"] = whole / n;
    state.counters["baseline_ms"] = base / n;
    state.counters["ratio"] = step / base;
}
