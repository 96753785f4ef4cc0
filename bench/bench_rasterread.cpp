// Unprompted reads of a 6000 x 4000 JPEG, PNG and TIFF through the general
// reader beside Magick::Image::read of the same file in the same run. The
// reader decodes through ImageMagick and then moves the pixels into the
// tiled image, so ImageMagick's own read is the floor; the counter "ratio"
// of each reader run is its time over ImageMagick's (aim: within 1.2).
#include "BenchSupport.h"
#include "VNImageFilesReader.h"

#include <Magick++.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int Width = 6000;
constexpr int Height = 4000;

const char* const Formats[] = {"JPEG", "PNG", "TIFF"};

// A photograph-like picture: smooth gradients with a little noise.
Magick::Image MakePicture()
{
    std::vector<unsigned char> pixels(size_t(Width) * Height * 3);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    unsigned char* p = pixels.data();
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x, p += 3)
        {
            const int base[3] = {x * 255 / Width, y * 255 / Height, (x + y) * 255 / (Width + Height)};
            for (int c = 0; c < 3; ++c)
                p[c] = (unsigned char)std::min(255, std::max(0, base[c] + noise(random)));
        }
    return Magick::Image(Width, Height, "RGB", Magick::CharPixel, pixels.data());
}

class RasterFiles
{
public:
    RasterFiles()
    {
        Magick::Image picture = MakePicture();
        for (const char* format : Formats)
        {
            const std::string path = m_dir.path().toStdString() + "/picture." + format;
            Magick::Image copy = picture;
            copy.quality(92);
            copy.write(std::string(format) + ":" + path);
            m_paths[format] = path;
        }
    }
    const std::string& Path(const char* format) const { return m_paths.at(format); }

private:
    QTemporaryDir m_dir;
    std::map<std::string, std::string> m_paths;
};

RasterFiles* g_files = nullptr;
std::map<std::string, double> g_magickSeconds;

void BM_MagickRead(benchmark::State& state)
{
    const char* format = Formats[state.range(0)];
    const std::string& path = g_files->Path(format);
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        Magick::Image image;
        image.read(path);
        benchmark::DoNotOptimize(image.columns());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_magickSeconds[format] = seconds / double(state.iterations());
    state.SetLabel(format);
}

void BM_ReaderRead(benchmark::State& state)
{
    const char* format = Formats[state.range(0)];
    const QString path = QString::fromStdString(g_files->Path(format));
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        VNImageFilesReader reader;
        const VNImageFilesReader::Image image = reader.Read(path, false, nullptr);
        if (reader.GetLastError() != 0 || image.GetWidth() != Width)
            state.SkipWithError("read failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double own = seconds / double(state.iterations());
    if (g_magickSeconds.count(format))
        state.counters["ratio"] = own / g_magickSeconds[format];
    state.SetLabel(format);
}

// ImageMagick first, so that each reader run can report its ratio.
BENCHMARK(BM_MagickRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReaderRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Magick::InitializeMagick(nullptr);
    BenchTileStore tiles;
    RasterFiles files;
    g_files = &files;
    RunBenchmarks(argc, argv);
    g_files = nullptr;
    return 0;
}
