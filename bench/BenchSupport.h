#pragma once
// What every benchmark program of tiled images needs around its runs.

#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"

#include <QtCore/QDir>
#include <QtCore/QVector>
#include <QtGui/QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include <unistd.h>

// The tile store and the input/output thread for the life of the program;
// images held in statics must be released before this object goes.
class BenchTileStore
{
public:
    BenchTileStore() { KLTileManager::InitInstance(true); }
    ~BenchTileStore()
    {
        KLTileManager::ReleaseInstance();
        KLFileIOManager::Stop();
    }
    BenchTileStore(const BenchTileStore&) = delete;
    BenchTileStore& operator=(const BenchTileStore&) = delete;
};

inline void RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

using BenchImage = KLImage<KLRGBA32i, 128, 128>;

// A photograph-like layer: smooth gradients with a little noise, so that tiles
// compress as real pictures do rather than to nothing; variant shifts the
// blue channel and the noise so that layers differ.
inline BenchImage BenchPhoto(int width, int height, quint32 variant)
{
    BenchImage image{unsigned(width), unsigned(height)};
    quint32 noise = variant;
    QVector<quint32> row(width);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            const quint32 n = (noise >> 24) & 15u;
            const quint32 r = (quint32(x) * 200u / unsigned(width) + n) & 255u;
            const quint32 g = (quint32(y) * 200u / unsigned(height) + n) & 255u;
            const quint32 b = ((quint32(x + y) * 100u) / unsigned(width + height) + variant + n) & 255u;
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
        image.SetRow(unsigned(y), row.constData(), unsigned(width * 4));
    }
    return image;
}

// The pixels of a tiled image as a QImage, for the baselines that take one.
inline QImage BenchToQImage(const BenchImage& image)
{
    QImage picture(int(image.GetWidth()), int(image.GetHeight()), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        image.GetRow(unsigned(y), 0, picture.scanLine(y), unsigned(picture.width() * 4));
    return picture;
}

// Every tile its own with random pixels (alphaBits ORed in), so that a walk
// reads and writes as much memory as a painted layer; variant picks the
// random sequence.
inline BenchImage BenchNoise(int width, int height, quint32 variant, quint32 alphaBits)
{
    BenchImage image{unsigned(width), unsigned(height)};
    std::mt19937 random(variant);
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            KLTileWriteLock lock(image.GetTile(tx, ty)->data());
            quint32* pixels = reinterpret_cast<quint32*>(lock.Data());
            for (int i = 0; i < 128 * 128; ++i)
                pixels[i] = quint32(random()) | alphaBits;
        }
    }
    return image;
}

// Milliseconds of a steady-clock duration, and of one call of step.
inline double BenchMs(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

template <class Step>
double BenchTimeMs(Step step)
{
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    step();
    return BenchMs(std::chrono::steady_clock::now() - start);
}

// The bytes of the undo data files in the private temporary folder below base.
inline qint64 BenchUndoFileBytes(const QString& base)
{
    const QDir folder(QDir(base).absoluteFilePath(QStringLiteral("VarnexLabs-%1/Varnex/tmp").arg(::getuid())));
    qint64 bytes = 0;
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("~varnxtmp.*")}, QDir::Files | QDir::Hidden))
        bytes += file.size();
    return bytes;
}
