// The resampling of a 6000 x 4000 image: a rotation by 10 degrees about the
// centre and a scale to 0.8, with the three qualities, against a plain
// bilinear and bicubic loop over a QImage of the same pixels in the same run.
// Prints milliseconds per image and destination megapixels per second.
#include "BenchSupport.h"
#include "KLImage"
#include "KLResample.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

constexpr int Width = 6000;
constexpr int Height = 4000;

// The values index QualityNames, so both must keep the same order.
enum Quality
{
    Nearest,
    Bilinear,
    Bicubic
};

const char* const QualityNames[] = {"nearest", "bilinear", "bicubic"};

// The transform maps source to destination coordinates; QImageLoop inverts it to walk over the
// destination.
struct ResampleCase
{
    const char* name;
    QTransform transform;
    QSize destination;
};

ResampleCase Rotation()
{
    // QTransform applies the last call first: the centre moves to the origin, the image turns, and
    // the centre moves back, so (3000, 2000) maps to itself. The destination keeps the source
    // size, so its corners fall outside the source and the turned corners are cut off.
    return {"rotate10", QTransform().translate(Width / 2.0, Height / 2.0).rotate(10).translate(-Width / 2.0, -Height / 2.0),
            QSize(Width, Height)};
}

ResampleCase Scale()
{
    // Multiplying before dividing keeps the integer size exact: 4800 x 3200.
    return {"scale0.8", QTransform::fromScale(0.8, 0.8), QSize(Width * 4 / 5, Height * 4 / 5)};
}

// Every tile its own, with varied pixels.
RGBAImage& Source()
{
    // Built on first use and then shared by the Resample runs. main empties it before the tile
    // store goes away.
    static RGBAImage image = [] {
        RGBAImage made(Width, Height);
        // The fixed seed yields the same pixels in every run of the program.
        std::mt19937 random(1);
        for (quint32 ty = 0; ty < made.GetTilesDown(); ++ty)
        {
            for (quint32 tx = 0; tx < made.GetTilesAcross(); ++tx)
            {
                KLTileWriteLock lock(made.GetTile(tx, ty)->data());
                quint32* pixels = reinterpret_cast<quint32*>(lock.Data());
                // Whole tiles are filled, including the parts beyond the image edge: 6000 / 128 =
                // 46.875, so the last column is only partly used.
                for (int i = 0; i < 128 * 128; ++i)
                    pixels[i] = quint32(random());
            }
        }
        return made;
    }();
    return image;
}

QImage& SourceQImage()
{
    static QImage image = [] {
        QImage made(Width, Height, QImage::Format_ARGB32);
        std::mt19937 random(1);
        for (int y = 0; y < Height; ++y)
        {
            quint32* line = reinterpret_cast<quint32*>(made.scanLine(y));
            for (int x = 0; x < Width; ++x)
                line[x] = quint32(random());
        }
        return made;
    }();
    return image;
}

void ReportRate(benchmark::State& state, const QSize& destination)
{
    // kIsRate divides the total by the elapsed time. The rotation contributes 24 megapixels per
    // iteration, so 0.5 s per image shows as 48.
    state.counters["MPix/s"] = benchmark::Counter(
        double(destination.width()) * destination.height() * double(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

void Resample(benchmark::State& state, Quality quality, ResampleCase which)
{
    const RGBAImage& source = Source();
    for (auto _ : state)
    {
        // Creating the destination is kept out of the timing.
        state.PauseTiming();
        RGBAImage destination(unsigned(which.destination.width()), unsigned(which.destination.height()));
        state.ResumeTiming();
        if (quality == Nearest)
            NearestNeighbourTransformImage(source, which.transform, destination, QRect());
        else if (quality == Bilinear)
            BilinearTransformImage(source, which.transform, destination, QRect());
        else
            BicubicTransformImage(source, which.transform, destination, QRect());
        benchmark::ClobberMemory();
        state.PauseTiming();
        // Frees the pixels while the timing is paused; otherwise the destructor at the end of the
        // body would be measured.
        destination = RGBAImage();
        state.ResumeTiming();
    }
    ReportRate(state, which.destination);
}

// The plain loop: every destination pixel maps its centre back, and takes
// the weighted sum of its 2 x 2 or 4 x 4 neighbourhood (edges repeated) in
// floating point, channel by channel.
float BaselineWeight(Quality quality, float d)
{
    // The weight depends only on the distance. Bicubic is the cubic convolution kernel with
    // parameter -1: halfway between pixels the distances 0.5 and 1.5 give 0.625 and -0.125, and
    // the four taps add up to 1. Both pieces are 0 at distance 1, so they join without a step.
    d = std::fabs(d);
    if (quality == Bilinear)
        return std::max(0.0f, 1.0f - d);
    if (d <= 1.0f)
        return d * d * d - 2.0f * d * d + 1.0f;
    return d < 2.0f ? -d * d * d + 5.0f * d * d - 8.0f * d + 4.0f : 0.0f;
}

void PlainLoop(const QImage& source, const QTransform& inverse, QImage& destination, Quality quality)
{
    // Bilinear takes the pixels ix and ix + 1, bicubic ix - 1 to ix + 2. Any quality other than
    // Bilinear is handled as bicubic.
    const int taps = quality == Bilinear ? 2 : 4;
    const int first = quality == Bilinear ? 0 : -1;
    for (int y = 0; y < destination.height(); ++y)
    {
        quint32* out = reinterpret_cast<quint32*>(destination.scanLine(y));
        for (int x = 0; x < destination.width(); ++x)
        {
            // The half-pixel shifts make whole numbers in s fall on source pixel centres. At scale
            // 0.8, destination column 0 maps to 0.5 / 0.8 - 0.5 = 0.125.
            const QPointF s = inverse.map(QPointF(x + 0.5, y + 0.5)) - QPointF(0.5, 0.5);
            // Pixels mapping outside the source are left untouched and keep the caller's fill. The
            // limits use the constants, so the source must be Width x Height.
            if (s.x() < -0.5 || s.y() < -0.5 || s.x() >= Width - 0.5 || s.y() >= Height - 0.5)
                continue;
            // floor is needed because s may reach -0.5: -0.3 must give -1, where a plain cast
            // would give 0 and shift the weights.
            const int ix = int(std::floor(s.x()));
            const int iy = int(std::floor(s.y()));
            float sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < taps; ++j)
            {
                const int row = std::clamp(iy + first + j, 0, Height - 1);
                const quint32* line = reinterpret_cast<const quint32*>(source.constScanLine(row));
                const float wy = BaselineWeight(quality, float(s.y() - (iy + first + j)));
                for (int i = 0; i < taps; ++i)
                {
                    const quint32 p = line[std::clamp(ix + first + i, 0, Width - 1)];
                    const float w = wy * BaselineWeight(quality, float(s.x() - (ix + first + i)));
                    for (int c = 0; c < 4; ++c)
                        sum[c] += w * float((p >> (8 * c)) & 0xFF);
                }
            }
            quint32 value = 0;
            // Negative bicubic weights can push a sum below 0 or above 255. Without the clamp such
            // a value would spill into the neighbouring channels when shifted.
            for (int c = 0; c < 4; ++c)
                value |= quint32(std::clamp(int(sum[c] + 0.5f), 0, 255)) << (8 * c);
            out[x] = value;
        }
    }
}

void QImageLoop(benchmark::State& state, Quality quality, ResampleCase which)
{
    const QImage& source = SourceQImage();
    const QTransform inverse = which.transform.inverted();
    // One destination serves all iterations, and it is allocated and cleared before the timing
    // starts.
    QImage destination(which.destination, QImage::Format_ARGB32);
    destination.fill(0);
    for (auto _ : state)
    {
        PlainLoop(source, inverse, destination, quality);
        benchmark::ClobberMemory();
    }
    ReportRate(state, which.destination);
}

void RegisterAll()
{
    for (const ResampleCase& which : {Rotation(), Scale()})
    {
        for (Quality quality : {Nearest, Bilinear, Bicubic})
        {
            const std::string name = std::string("Resample/") + QualityNames[quality] + "/" + which.name;
            benchmark::RegisterBenchmark(name.c_str(), Resample, quality, which)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        // Nearest is left out, since BaselineWeight would compute it as bicubic. Together with the
        // loop above this makes ten benchmarks.
        for (Quality quality : {Bilinear, Bicubic})
        {
            const std::string name = std::string("QImageLoop/") + QualityNames[quality] + "/" + which.name;
            benchmark::RegisterBenchmark(name.c_str(), QImageLoop, quality, which)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Must exist before Source() creates its first tile, which happens inside RunBenchmarks.
    BenchTileStore store;
    RegisterAll();
    RunBenchmarks(argc, argv);
    // The static image outlives the locals of main, so its tiles are given up here, while the
    // store still exists.
    Source() = RGBAImage();
    return 0;
}
