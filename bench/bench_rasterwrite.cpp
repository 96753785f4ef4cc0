// Unprompted writes of a 6000 x 4000 photo-like image to JPEG, PNG, TIFF and
// BMP through the general writer's job beside Magick++ alone writing the
// same BGRA buffer with the same settings and depth, in the same run. The
// job copies the tiled image into ImageMagick and encodes it in memory
// (encode_ms); the commit then writes the file beside the target, syncs it
// and renames it over the target (commit_ms, printed apart). Magick++ writes
// the file directly and syncs nothing. "ratio" is the job's encoding plus
// the commit over Magick++'s write, "ratio_encode" the encoding alone (aim:
// within 1.2).
#include "BenchSupport.h"
#include "VNImageFilesWriteProcessor.h"
#include "VNImageFilesWriter.h"
#include "VNJPEGCompressionSettings.h"
#include "VNPNGCompressionSettings.h"
#include "VNTIFFCompressionSettings.h"

#include <Magick++.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
constexpr int Width = 6000;
constexpr int Height = 4000;

struct WriteFormat
{
    const char* coder;
    const char* suffix;
};

const WriteFormat Formats[] = {{"JPEG", "jpg"}, {"PNG", "png"}, {"TIFF", "tif"}, {"BMP", "bmp"}};

struct WriteSource
{
    BenchImage image;
    std::vector<unsigned char> bgra;
};

WriteSource* g_source = nullptr;
QTemporaryDir* g_dir = nullptr;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The records the writer applies when a caller hands empty settings: the
// JPEG and TIFF defaults and the PNG fallback.
void GiveRecord(VNImageFilesWriteProcessor& job, const std::string& coder)
{
    if (coder == "JPEG")
        job.SetJPEGSettings(VNJPEGCompressionSettings());
    else if (coder == "PNG")
    {
        VNPNGCompressionSettings png;
        png.Restore(QByteArray());
        job.SetPNGSettings(png);
    }
    else if (coder == "TIFF")
        job.SetTIFFSettings(VNTIFFCompressionSettings());
}

// The same records as ImageMagick settings.
void ApplySameSettings(Magick::Image& image, const std::string& coder)
{
    if (coder == "JPEG")
    {
        image.quality(75);
        image.defineValue("jpeg", "dct-method", "fastest");
    }
    else if (coder == "PNG")
    {
        image.defineValue("png", "compression-level", "1");
        image.interlaceType(Magick::NoInterlace);
        image.defineValue("png", "bit-depth", "8");
        image.defineValue("png", "color-type", "6");
    }
    else if (coder == "TIFF")
    {
        image.compressType(Magick::RLECompression);
        image.type(Magick::TrueColorMatteType);
        image.defineValue("tiff", "alpha", "associated");
    }
}

// Each iteration writes with Magick++ and then with the job, one right after
// the other, so that both meet the same load on the machine.
void BM_RasterWrite(benchmark::State& state)
{
    const WriteFormat& format = Formats[state.range(0)];
    const std::string magickPath = g_dir->path().toStdString() + "/magick." + format.suffix;
    const QString jobPath = g_dir->path() + QStringLiteral("/job.") + QLatin1String(format.suffix);
    VNImageFilesWriter writer;
    double magickSeconds = 0;
    double encodeSeconds = 0;
    double commitSeconds = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        {
            Magick::Image image(Width, Height, "BGRA", Magick::CharPixel, g_source->bgra.data());
            image.depth(8);
            ApplySameSettings(image, format.coder);
            image.write(std::string(format.coder) + ":" + magickPath);
        }
        magickSeconds += Seconds(start);

        start = std::chrono::steady_clock::now();
        VNImageFilesWriteProcessor job(jobPath, g_source->image, &writer);
        GiveRecord(job, format.coder);
        job.Process();
        const double encode = Seconds(start);
        start = std::chrono::steady_clock::now();
        job.Commit();
        const double commit = Seconds(start);
        if (job.GetStatus() != 0)
            state.SkipWithError("write failed");
        encodeSeconds += encode;
        commitSeconds += commit;
        state.SetIterationTime(encode + commit);
    }
    const double n = double(state.iterations());
    state.counters["magick_ms"] = magickSeconds / n * 1000.0;
    state.counters["encode_ms"] = encodeSeconds / n * 1000.0;
    state.counters["commit_ms"] = commitSeconds / n * 1000.0;
    state.counters["ratio"] = (encodeSeconds + commitSeconds) / magickSeconds;
    state.counters["ratio_encode"] = encodeSeconds / magickSeconds;
    state.SetLabel(format.coder);
}

BENCHMARK(BM_RasterWrite)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Magick::InitializeMagick(nullptr);
    BenchTileStore tiles;
    {
        QTemporaryDir dir;
        WriteSource source{BenchPhoto(Width, Height, 3), std::vector<unsigned char>(size_t(Width) * Height * 4)};
        for (int y = 0; y < Height; ++y)
            source.image.GetRow(unsigned(y), 0, source.bgra.data() + size_t(y) * Width * 4, unsigned(Width * 4));
        g_source = &source;
        g_dir = &dir;
        RunBenchmarks(argc, argv);
        g_source = nullptr;
        g_dir = nullptr;
    }
    return 0;
}
