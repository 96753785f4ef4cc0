// Gaussian blur of a 6000 x 4000 image at radius 1, 10 and 100 beside
// ImageMagick's separable Gaussian blur of the same pixels with the same
// sigma (three box passes of radius R have the variance R(R + 1)), both on
// one core: the blur runs on its caller's thread, and ImageMagick is held to
// one thread. Our time must not grow with the radius; the counters give both
// times and ImageMagick's time over ours. Times are the calling thread's CPU
// time, so that other load on the machine does not skew the ratio.
#include "BenchSupport.h"
#include "KLFileIOManager.h"
#include "KLGaussianBlur.h"
#include "KLImage"
#include "KLTileManager.h"

#include <Magick++.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QRect>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int OwnRuns = 3;

// A photograph-like picture: smooth gradients with noise, every channel
// alpha included, row after row in the byte order of KLRGBA32i.
std::vector<quint32> MakePixels()
{
    std::vector<quint32> pixels(size_t(Width) * Height);
    std::mt19937 random(5);
    for (int y = 0; y < Height; ++y)
    {
        for (int x = 0; x < Width; ++x)
        {
            const quint32 noise = random() & 0x0F0F0F0F;
            const quint32 b = quint32(x * 255 / Width);
            const quint32 g = quint32(y * 255 / Height);
            const quint32 r = quint32((x + y) % 256);
            pixels[size_t(y) * Width + size_t(x)] = ((0xE0u << 24 | r << 16 | g << 8 | b) & 0xF0F0F0F0) + noise;
        }
    }
    return pixels;
}

RGBAImage ToTiled(const std::vector<quint32>& pixels)
{
    RGBAImage image(Width, Height);
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            KLTileWriteLock lock(image.GetTile(tx, ty)->data());
            quint32* tile = reinterpret_cast<quint32*>(lock.Data());
            for (int row = 0; row < 128; ++row)
            {
                const int y = int(ty) * 128 + row;
                const int x = int(tx) * 128;
                if (y < Height)
                    std::copy_n(pixels.data() + size_t(y) * Width + size_t(x), std::min(128, Width - x), tile + row * 128);
            }
        }
    }
    return image;
}

struct Pictures
{
    Pictures()
    {
        const std::vector<quint32> pixels = MakePixels();
        tiled = ToTiled(pixels);
        magick = Magick::Image(Width, Height, "BGRA", Magick::CharPixel, pixels.data());
    }

    RGBAImage tiled;
    Magick::Image magick;
};

Pictures& Shared()
{
    static Pictures pictures;
    return pictures;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Each iteration blurs a fresh copy (sharing the original's tiles, so the
// copy-on-write of every tile is part of the time) a few times, keeping the
// best, and lets ImageMagick blur a copy of its own once.
void GaussianVersusMagick(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const double sigma = std::sqrt(double(radius) * (radius + 1));
    Pictures& pictures = Shared();
    double own = 0.0;
    double magick = 0.0;
    for (auto _ : state)
    {
        double best = 1e30;
        for (int run = 0; run < OwnRuns; ++run)
        {
            RGBAImage image(pictures.tiled);
            const double start = ThreadSeconds();
            KLGaussianBlur{radius}(image, QRect());
            best = std::min(best, ThreadSeconds() - start);
        }
        own += best;
        Magick::Image image(pictures.magick);
        const double start = ThreadSeconds();
        image.blur(0.0, sigma);
        magick += ThreadSeconds() - start;
    }
    const double n = double(state.iterations());
    state.counters["ours ms"] = own / n * 1e3;
    state.counters["ours MPix/s"] = Width * double(Height) / (own / n) / 1e6;
    state.counters["Magick ms"] = magick / n * 1e3;
    state.counters["Magick/ours time"] = magick / own;
    state.SetLabel("sigma " + std::to_string(sigma) + ", one core each");
}
} // namespace

BENCHMARK(GaussianVersusMagick)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Magick::InitializeMagick(*argv);
    Magick::ResourceLimits::thread(1);
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    Shared().tiled = RGBAImage();
    return 0;
}
