// A layer style's effects applied through the style proxy against the same
// effect calls made directly, in the same run (baseline): the synchronous
// processing of a 6000 x 4000 tiled picture through three effects, and a
// 1920 x 1080 picture processed in the background until ImageReady against
// a copy of it plus the three direct calls. The background figure also
// gives an empty round trip through the pool to the event loop and the same
// copy and calls run on the pool, which tell the proxy's own cost from that
// of working on another thread. The effects are test adjustments that invert the picture.
#include "BenchSupport.h"
#include "KLStyleProxy.h"
#include "TestAdjustment.h"
#include "VNAdjustmentManager.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtCore/QSharedPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using StyleBenchClock = std::chrono::steady_clock;

constexpr int StyleBenchEffects = 3;

// Inverts tiled pictures (the test adjustment's own rule) and QImages.
class StyleBenchEffect : public TestAdjustment
{
public:
    StyleBenchEffect() { invert = true; }
    bool Apply(const QString&, QImage* image, const QRect&, const QSize&) override
    {
        image->invertPixels();
        return true;
    }
    using TestAdjustment::Apply;
};

// The proxy with three enabled effects of effect, and three sessions of its
// own for the direct calls.
struct StyleBenchSetup
{
    explicit StyleBenchSetup(StyleBenchEffect& effect)
        : effect(effect)
        , proxy(nullptr, nullptr)
    {
        for (int i = 0; i < StyleBenchEffects; ++i)
        {
            proxy.AddEffect(effect.GetUID(), QByteArray(), true);
            sessions << effect.CreateSession();
        }
    }
    ~StyleBenchSetup()
    {
        for (const QString& session : qAsConst(sessions))
            effect.ReleaseSession(session);
    }

    StyleBenchEffect& effect;
    KLStyleProxy proxy;
    QStringList sessions;
};

void SyncProcess(benchmark::State& state, StyleBenchEffect& effect)
{
    const QSize size(6000, 4000);
    BenchImage image = BenchPhoto(size.width(), size.height(), 1);
    StyleBenchSetup setup(effect);
    if (setup.proxy.GetEffectiveEffectCount() != StyleBenchEffects)
        state.SkipWithError("The effects were not added.");
    double proxy = 0;
    double direct = 0;
    for (auto _ : state)
    {
        proxy += BenchTimeMs([&] {
            if (!setup.proxy.ProcessImage(image, size, QRect()))
                state.SkipWithError("The processing was cancelled.");
        });
        direct += BenchTimeMs([&] {
            for (const QString& session : qAsConst(setup.sessions))
                effect.Apply(session, &image, image.GetRect(), size);
        });
    }
    const double n = double(state.iterations());
    state.counters["proxy ms"] = proxy / n;
    state.counters["direct ms"] = direct / n;
    state.counters["proxy/direct"] = proxy / direct;
}

void BackgroundProcess(benchmark::State& state, StyleBenchEffect& effect)
{
    const QSize size(1920, 1080);
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor(40, 90, 160, 255));
    StyleBenchSetup setup(effect);
    QEventLoop loop;
    QSharedPointer<QImage> result;
    QObject::connect(&setup.proxy, &KLStyleProxy::ImageReady, &loop, [&](QSharedPointer<QImage> image) {
        result = image;
        loop.quit();
    });
    QFutureWatcher<void> hop;
    QObject::connect(&hop, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    double proxy = 0;
    double direct = 0;
    double roundTrip = 0;
    double onPool = 0;
    const auto copyAndApply = [&] {
        QImage copy = picture.copy();
        for (const QString& session : qAsConst(setup.sessions))
            effect.Apply(session, &copy, copy.rect(), size);
        benchmark::DoNotOptimize(copy.constBits());
    };
    for (auto _ : state)
    {
        roundTrip += BenchTimeMs([&] {
            hop.setFuture(QtConcurrent::run([] {}));
            loop.exec();
        });
        proxy += BenchTimeMs([&] {
            setup.proxy.ProcessImage(QSharedPointer<QImage>::create(picture), size);
            loop.exec();
        });
        direct += BenchTimeMs(copyAndApply);
        onPool += BenchTimeMs([&] {
            hop.setFuture(QtConcurrent::run(copyAndApply));
            loop.exec();
        });
        if (!result || result->size() != size)
            state.SkipWithError("No processed picture arrived.");
    }
    const double n = double(state.iterations());
    state.counters["proxy ms"] = proxy / n;
    state.counters["copy+direct ms"] = direct / n;
    state.counters["proxy/direct"] = proxy / direct;
    state.counters["pool round trip ms"] = roundTrip / n;
    state.counters["proxy/(direct+trip)"] = proxy / (direct + roundTrip);
    state.counters["pool copy+direct ms"] = onPool / n;
    state.counters["proxy/pool"] = proxy / onPool;
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    BenchTileStore store;
    VNAdjustmentManager::InitInstance();
    {
        StyleBenchEffect effect;
        VNAdjustmentManager::GetInstance()->Register(&effect);
        benchmark::RegisterBenchmark("StyleProxy/Sync/6000x4000x3", 
                                     [&effect](benchmark::State& state) { SyncProcess(state, effect); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark("StyleProxy/Background/1920x1080x3", 
                                     [&effect](benchmark::State& state) { BackgroundProcess(state, effect); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(50);
        RunBenchmarks(argc, argv);
        VNAdjustmentManager::GetInstance()->Unregister(effect.GetUID());
    }
    VNAdjustmentManager::ReleaseInstance();
    return 0;
}
