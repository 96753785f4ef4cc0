// Drawing a 1920 x 1080 view of a 10000 x 10000 image with ScaleImage at the
// zooms 0.25, 1 and 4, plain and through a colour transform stack (empty, as
// a view without channel filter or profile has). Prints milliseconds per view.
#include "BenchSupport.h"
#include "KLColorTransformStack.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLScaleImage.h"
#include "KLTileManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointF>
#include <QtGui/QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using Clock = std::chrono::steady_clock;

constexpr int Side = 10000;
constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
// The tiles under the largest view (zoom 0.25 from the origin: 7680 x 4320
// source pixels) get pixels of their own; the others keep the blank tiles,
// so that the working set stays inside the tile store's RAM pool.
constexpr quint32 PaintedAcross = 62;
constexpr quint32 PaintedDown = 36;

RGBAImage& Source()
{
    static RGBAImage image = [] {
        RGBAImage made(Side, Side);
        std::mt19937 random(1);
        for (quint32 ty = 0; ty < PaintedDown; ++ty)
        {
            for (quint32 tx = 0; tx < PaintedAcross; ++tx)
            {
                KLTileWriteLock lock(made.GetTile(tx, ty)->data());
                quint32* pixels = reinterpret_cast<quint32*>(lock.Data());
                for (int i = 0; i < 128 * 128; ++i)
                    pixels[i] = quint32(random());
            }
        }
        return made;
    }();
    return image;
}

// Views start inside the painted tiles, off the tile grid.
QPointF Origin(double zoom)
{
    return zoom < 1.0 ? QPointF(37.5, 21.25) : QPointF(1000.5, 700.25);
}

void Scale(benchmark::State& state, double zoom, bool transformed)
{
    const RGBAImage& source = Source();
    const KLColorTransformStack stack;
    QImage view(ViewWidth, ViewHeight, QImage::Format_ARGB32);
    view.fill(0);
    Clock::duration total{};
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        if (transformed)
            ScaleImage(source, Origin(zoom), zoom, view, stack);
        else
            ScaleImage(source, Origin(zoom), zoom, view);
        benchmark::ClobberMemory();
        total += Clock::now() - start;
    }
    state.counters["ms_per_view"] =
        std::chrono::duration<double, std::milli>(total).count() / double(state.iterations());
}

void RegisterAll()
{
    for (bool transformed : {false, true})
    {
        for (double zoom : {0.25, 1.0, 4.0})
        {
            const std::string name = std::string(transformed ? "ScaleImage_stack" : "ScaleImage") +
                                     "/zoom:" + std::to_string(zoom).substr(0, 4);
            benchmark::RegisterBenchmark(name.c_str(), Scale, zoom, transformed)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchTileStore store;
    RegisterAll();
    RunBenchmarks(argc, argv);
    Source() = RGBAImage();
    return 0;
}
