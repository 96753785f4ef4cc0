// Unprompted reads of a 6000 x 4000 JPEG, PNG and TIFF through the general
// reader beside Magick::Image::read of the same file in the same run. The
// reader decodes through ImageMagick and then moves the pixels into the
// tiled image, so ImageMagick's own read is the floor; the counter "ratio"
// is the reader's time over ImageMagick's (aim: within 1.2).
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

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration reads the file once with ImageMagick and once with the
// reader, one right after the other, so that both meet the same load on the
// machine; the iteration time is the reader's, the counters give both means
// and their ratio.
void BM_RasterRead(benchmark::State& state)
{
    const char* format = Formats[state.range(0)];
    const std::string& path = g_files->Path(format);
    const QString qpath = QString::fromStdString(path);
    double magickSeconds = 0;
    double readerSeconds = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        {
            Magick::Image image;
            image.read(path);
            benchmark::DoNotOptimize(image.columns());
        }
        magickSeconds += Seconds(start);

        start = std::chrono::steady_clock::now();
        VNImageFilesReader reader;
        const VNImageFilesReader::Image image = reader.Read(qpath, false, nullptr);
        if (reader.GetLastError() != 0 || image.GetWidth() != Width)
            state.SkipWithError("read failed");
        const double own = Seconds(start);
        readerSeconds += own;
        state.SetIterationTime(own);
    }
    const double n = double(state.iterations());
    state.counters["magick_ms"] = magickSeconds / n * 1000.0;
    state.counters["reader_ms"] = readerSeconds / n * 1000.0;
    state.counters["ratio"] = readerSeconds / magickSeconds;
    state.SetLabel(format);
}

BENCHMARK(BM_RasterRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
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
