// Camera raw reading of a generated 6000 x 4000 DNG with a 1616 x 1080 JPEG
// preview, each run beside LibRaw doing the same work alone in the same
// iteration, so that both meet the same load on the machine. The counter
// "ratio" is the plug-in's time over LibRaw's:
// - an unprompted read against open, unpack, dcraw_process and the memory
//   image (aim: within 1.15);
// - a half-size development of an unpacked file (mode 6) against LibRaw's
//   own half-size dcraw_process and memory image (aim: within 1.1);
// - the preview against open, unpack_thumb and Magick++ reading and scaling
//   the JPEG to 256 pixels (aim: within 1.1).
#include "BenchSupport.h"
#include "DngTestWriter.h"
#include "KLDocumentFactory.h"
#include "VNImageFilesPlugin.h"
#include "VNImageFilesRAWReadProcessor.h"
#include "VNImageFilesRAWReader.h"

#include <Magick++.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <libraw/libraw.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{
// The mosaic is written with these dimensions, and BM_RawRead and BM_RawHalfSizeDevelopment check
// their results against the width, so a wrong or failed read is not taken for a fast one.
constexpr int RawBenchWidth = 6000;
constexpr int RawBenchHeight = 4000;

// Set by main before the benchmarks run. The file lies in main's temporary directory and exists
// only as long as that object does.
QString g_rawPath;

// The steady clock never jumps backwards, so an adjustment of the system time during a run cannot
// falsify the difference.
double RawBenchSeconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The size used here must agree with mosaic.preview.width and height, which main sets separately
// from these bytes.
QByteArray RawBenchPreviewJpeg()
{
    Magick::Image preview(Magick::Geometry(1616, 1080), Magick::Color("gray50"));
    preview.read("gradient:#204060-#c0a080");
    preview.resize(Magick::Geometry(1616, 1080));
    preview.magick("JPEG");
    preview.quality(90);
    Magick::Blob blob;
    preview.write(&blob);
    // QByteArray copies the data, so the result outlives the blob.
    return QByteArray(static_cast<const char*>(blob.data()), int(blob.length()));
}

// LibRaw with the parameters of a development at the default settings: the
// file's as-shot neutral as multipliers and the gamma curve 2.222 / 4.5.
std::unique_ptr<LibRaw> RawBenchOpenUnpacked(bool& ok)
{
    std::unique_ptr<LibRaw> decoder(new LibRaw(0));
    // The decoder is returned even when opening or unpacking fails. Callers may therefore set
    // parameters on it, but must check ok before developing.
    ok = decoder->open_file(QFile::encodeName(g_rawPath).constData()) == LIBRAW_SUCCESS &&
         decoder->unpack() == LIBRAW_SUCCESS;
    // The multipliers stand in the order red, green, blue, second green.
    const float asShot[4] = {2.0f, 1.0f, 2.0f, 1.0f};
    std::copy(asShot, asShot + 4, decoder->imgdata.params.user_mul);
    // LibRaw expects the inverse of the gamma power here, 1 / 2.222 = 0.45, while the slope of the
    // linear part is given as it is.
    decoder->imgdata.params.gamm[0] = 1.0 / 2.222;
    decoder->imgdata.params.gamm[1] = 4.5;
    return decoder;
}

// Needs an unpacked decoder. The raw data survives dcraw_process, so BM_RawHalfSizeDevelopment can
// call this repeatedly on one decoder.
bool RawBenchDevelop(LibRaw& decoder)
{
    if (decoder.dcraw_process() != LIBRAW_SUCCESS)
        return false;
    int result = 0;
    // This allocates a separate copy of the developed image, about 72 MB for 6000 x 4000 pixels
    // with three 8-bit channels, so it has to be released on each call.
    libraw_processed_image_t* memory = decoder.dcraw_make_mem_image(&result);
    benchmark::DoNotOptimize(memory);
    LibRaw::dcraw_clear_mem(memory);
    return memory != nullptr;
}

// Both arguments are sums of seconds over all iterations. Five iterations totalling 2.0 s for
// LibRaw and 2.3 s for the plug-in give 400 ms, 460 ms and a ratio of 1.15. The ratio needs no
// division by the count, as it cancels out.
void RawBenchReport(benchmark::State& state, double libraw, double own)
{
    const double n = double(state.iterations());
    state.counters["libraw_ms"] = libraw / n * 1000.0;
    state.counters["plugin_ms"] = own / n * 1000.0;
    state.counters["ratio"] = own / libraw;
}

void BM_RawRead(benchmark::State& state)
{
    double libraw = 0, own = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        {
            // The decoder is destroyed at the end of this block, before the clock is read, so
            // freeing its memory counts. The reader and its image below are treated the same way.
            bool ok = false;
            std::unique_ptr<LibRaw> decoder = RawBenchOpenUnpacked(ok);
            if (!ok || !RawBenchDevelop(*decoder))
                state.SkipWithError("LibRaw failed");
        }
        libraw += RawBenchSeconds(start);

        start = std::chrono::steady_clock::now();
        {
            VNImageFilesRAWReader reader;
            const auto image = reader.Read(g_rawPath, false, nullptr);
            if (reader.GetLastError() != 0 || image.GetWidth() != RawBenchWidth)
                state.SkipWithError("read failed");
        }
        const double seconds = RawBenchSeconds(start);
        own += seconds;
        // With UseManualTime only this value enters the reported time. LibRaw's share appears in
        // the counters alone.
        state.SetIterationTime(seconds);
    }
    RawBenchReport(state, libraw, own);
}

void BM_RawHalfSizeDevelopment(benchmark::State& state)
{
    VNImageFilesRAWReader owner;
    VNImageFilesRAWReadProcessor processor(g_rawPath, &owner);
    // The pass in mode 1 runs once, outside the timing, so the iterations in mode 6 measure
    // development without unpacking, as the LibRaw side does.
    processor.SetMode(1);
    processor.Process();
    processor.SetMode(6);
    bool ok = false;
    std::unique_ptr<LibRaw> decoder = RawBenchOpenUnpacked(ok);
    decoder->imgdata.params.half_size = 1;
    if (!ok || processor.GetStatus() != 0)
    {
        // Returning here also avoids RawBenchReport, which would divide zero by zero without any
        // iterations.
        state.SkipWithError("unpacking failed");
        return;
    }
    double libraw = 0, own = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        if (!RawBenchDevelop(*decoder))
            state.SkipWithError("LibRaw failed");
        libraw += RawBenchSeconds(start);

        start = std::chrono::steady_clock::now();
        // The processor has already run, in mode 1 or in the previous iteration, so it is reset
        // before it processes again. The reset is part of the measured time.
        processor.Reset();
        processor.Process();
        if (processor.GetStatus() != 0 || processor.GetImage().GetWidth() != RawBenchWidth / 2)
            state.SkipWithError("development failed");
        const double seconds = RawBenchSeconds(start);
        own += seconds;
        state.SetIterationTime(seconds);
    }
    RawBenchReport(state, libraw, own);
}

void BM_RawPreview(benchmark::State& state)
{
    VNImageFilesRAWReader owner;
    double libraw = 0, own = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        {
            std::unique_ptr<LibRaw> decoder(new LibRaw(0));
            if (decoder->open_file(QFile::encodeName(g_rawPath).constData()) != LIBRAW_SUCCESS ||
                decoder->unpack_thumb() != LIBRAW_SUCCESS)
                state.SkipWithError("LibRaw failed");
            // The thumbnail memory belongs to the decoder, which must stay alive until the Blob
            // has copied the bytes.
            const libraw_thumbnail_t& thumb = decoder->imgdata.thumbnail;
            Magick::Image preview;
            preview.read(Magick::Blob(thumb.thumb, thumb.tlength));
            // 1080 * 256 / 1616 = 171.09, hence 171 rows. The aspect flag forces exactly this size
            // instead of fitting the image inside it, so the pixel request below matches the
            // image.
            Magick::Geometry geometry(256, 171);
            geometry.aspect(true);
            preview.scale(geometry);
            benchmark::DoNotOptimize(preview.getConstPixels(0, 0, 256, 171));
        }
        libraw += RawBenchSeconds(start);

        start = std::chrono::steady_clock::now();
        {
            // A new processor per iteration matches the new LibRaw decoder above; only the owner
            // is shared.
            VNImageFilesRAWReadProcessor processor(g_rawPath, &owner);
            processor.ReadThumbnail();
            if (processor.GetStatus() != 0 || processor.GetThumbnail().width() != 256)
                state.SkipWithError("preview failed");
        }
        const double seconds = RawBenchSeconds(start);
        own += seconds;
        state.SetIterationTime(seconds);
    }
    RawBenchReport(state, libraw, own);
}

// UseManualTime is required because each iteration also contains LibRaw's work, which would
// otherwise be counted as the plug-in's.
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_RawHalfSizeDevelopment)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_RawPreview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The plug-in object sets ImageMagick up, as the application's loader does.
    std::unique_ptr<VNImageFilesPlugin> plugin(new VNImageFilesPlugin);
    BenchTileStore tiles;
    KLDocumentFactory::InitInstance();
    // Deletes the generated file when main returns, so it must outlive RunBenchmarks.
    QTemporaryDir dir;
    DngTest::Mosaic mosaic;
    mosaic.width = RawBenchWidth;
    mosaic.height = RawBenchHeight;
    mosaic.exif = true;
    mosaic.preview.kind = DngTest::Preview::Bytes;
    mosaic.preview.width = 1616;
    mosaic.preview.height = 1080;
    // Encoding the preview already uses Magick++, so this has to come after the plug-in object is
    // created.
    mosaic.preview.bytes = RawBenchPreviewJpeg();
    g_rawPath = QDir(dir.path()).filePath(QStringLiteral("bench.dng"));
    if (!DngTest::WriteFile(mosaic, g_rawPath))
        return 1;
    RunBenchmarks(argc, argv);
    // The tile store and the plug-in still exist at this point, as locals are destroyed only when
    // main returns.
    KLDocumentFactory::ReleaseInstance();
    return 0;
}
