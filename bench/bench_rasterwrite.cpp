// Unprompted writes of a 6000 x 4000 photo-like image to JPEG, PNG, TIFF and
// BMP through the general writer's job beside Magick++ alone writing the
// same BGRA buffer with the same settings and depth, in the same run. The
// job copies the tiled image into ImageMagick and encodes it in memory
// (encode_ms); the commit then writes the file beside the target, syncs it
// and renames it over the target (commit_ms, printed apart). Magick++ writes
// the file directly and syncs nothing. "ratio" is the job's encoding plus
// the commit over Magick++'s write, "ratio_encode" the encoding alone (aim:
// within 1.2).
//
// BM_DocumentSave saves a 6000 x 4000 document of five photo-like layers the
// ways a user does, prompted as the editor saves (the job on the pool, the
// GUI thread running its event loop): as varnx through the native writer
// (0), and flattened as PNG with the fallback record (zlib level 1, RGBA, 1)
// and as JPEG with the default record (quality 75, 2) through the general
// writer. Beside each runs libvips on the same pixels when "vips" is on PATH:
// pngsave of each of the five layers at level 6 for varnx (the level of its
// streams), pngsave of the composite at level 1 for PNG, both with all row
// filters as ours, and jpegsave at quality 75 for JPEG, with the same 4:2:0
// subsampling and, as our JPEG writer, optimised Huffman tables. Without vips
// the baseline is Qt's QImageWriter at the same zlib level or quality.
// "ratio" is ours over the baseline (aims: PNG within 2 of vips, JPEG within
// 1.5). For varnx, "floor_ms" is the least any level-6 save can take: zlib
// level 6 alone deflating the five layers' RGB bytes in 1 MiB pieces on every
// pool thread, and "ratio_floor" ours over it (aim: within 1.5).
// "ours_cpu_ms" is the processor time of all our threads over the save: on a
// loaded machine it tells what the save would take on a quiet one (divided
// by the cores); "gui_stall_ms" the GUI thread's longest stall during it.
#include "BenchStallWatch.h"
#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "VNImageFilesWriteProcessor.h"
#include "VNImageFilesWriter.h"
#include "VNInternalIOWriter.h"
#include "VNJPEGCompressionSettings.h"
#include "VNPNGCompressionSettings.h"
#include "VNTIFFCompressionSettings.h"

#include <Magick++.h>
#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <ctime>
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

constexpr int DocumentLayers = 5;

struct DocumentSource
{
    KLDocumentInterface* document = nullptr;
    QString folder;
    // The baselines' inputs: libvips' own uncompressed files when vips runs,
    // else the same pixels as QImages.
    QStringList vipsLayers;
    QString vipsFlat;
    std::vector<QImage> layers;
    QImage flat;
    bool vips = false;
    // The floor's input: each layer's rows as RGB bytes.
    std::vector<QByteArray> rgbLayers;
};

DocumentSource* g_document = nullptr;

const char* const DocumentKinds[] = {"varnx", "PNG", "JPEG"};

void DocumentVips(const QStringList& arguments)
{
    QProcess vips;
    vips.start(QStringLiteral("vips"), arguments);
    if (!vips.waitForFinished(-1) || vips.exitStatus() != QProcess::NormalExit || vips.exitCode() != 0)
        qFatal("vips %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
               vips.readAllStandardError().constData());
}

// A picture as libvips' own format, which it maps rather than decodes.
QString DocumentVipsInput(const QImage& picture, const QString& name)
{
    const QString png = g_document->folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const QString v = g_document->folder + QLatin1Char('/') + name + QStringLiteral(".v");
    QImageWriter writer(png, "png");
    writer.setQuality(100);
    if (!writer.write(picture))
        qFatal("The baseline's input is not written.");
    DocumentVips({QStringLiteral("copy"), png, v});
    QFile::remove(png);
    return v;
}

// Qt's PNG quality for a zlib level: Qt takes (100 - quality) * 9 / 91.
int DocumentQtPngQuality(int level)
{
    return 100 - (level * 91 + 8) / 9;
}

void DocumentQtWrite(const QImage& picture, const QString& path, const char* format, int quality)
{
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (!writer.write(picture))
        qFatal("Qt's writer failed.");
}

double DocumentBaseline(int kind)
{
    const QString out = g_document->folder + QStringLiteral("/baseline");
    const auto start = std::chrono::steady_clock::now();
    if (kind == 0)
    {
        for (int i = 0; i < DocumentLayers; ++i)
        {
            if (g_document->vips)
                DocumentVips({QStringLiteral("pngsave"), g_document->vipsLayers[i], out + QStringLiteral(".png"),
                              QStringLiteral("--compression"), QStringLiteral("6"), QStringLiteral("--filter"),
                              QStringLiteral("all")});
            else
                DocumentQtWrite(g_document->layers[size_t(i)], out + QStringLiteral(".png"), "png",
                                DocumentQtPngQuality(6));
        }
    }
    else if (kind == 1)
    {
        if (g_document->vips)
            DocumentVips({QStringLiteral("pngsave"), g_document->vipsFlat, out + QStringLiteral(".png"),
                          QStringLiteral("--compression"), QStringLiteral("1"), QStringLiteral("--filter"),
                          QStringLiteral("all")});
        else
            DocumentQtWrite(g_document->flat, out + QStringLiteral(".png"), "png", DocumentQtPngQuality(1));
    }
    else if (g_document->vips)
        DocumentVips({QStringLiteral("jpegsave"), g_document->vipsFlat, out + QStringLiteral(".jpg"),
                      QStringLiteral("--Q"), QStringLiteral("75"), QStringLiteral("--optimize-coding")});
    else
        DocumentQtWrite(g_document->flat, out + QStringLiteral(".jpg"), "jpg", 75);
    return Seconds(start);
}

// zlib level 6 alone over the layers' RGB bytes, in 1 MiB pieces deflated
// at once on the pool.
constexpr int DocumentFloorPiece = 1 << 20;

double DocumentFloor()
{
    struct FloorPiece
    {
        const QByteArray* bytes;
        int offset;
    };
    std::vector<FloorPiece> pieces;
    for (const QByteArray& layer : g_document->rgbLayers)
        for (int offset = 0; offset < layer.size(); offset += DocumentFloorPiece)
            pieces.push_back({&layer, offset});
    const auto start = std::chrono::steady_clock::now();
    QtConcurrent::blockingMap(pieces, [](const FloorPiece& piece) {
        const uLong length = uLong(std::min(DocumentFloorPiece, piece.bytes->size() - piece.offset));
        uLongf size = compressBound(length);
        std::vector<Bytef> out(size);
        if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(piece.bytes->constData()) + piece.offset,
                      length, 6) != Z_OK)
            qFatal("zlib failed.");
    });
    return Seconds(start);
}

bool DocumentSave(int kind)
{
    const QString path = g_document->folder + QStringLiteral("/ours.");
    if (kind == 0)
    {
        VNInternalIOWriter writer;
        writer.WriteDocument(g_document->document, path + QStringLiteral("varnx"), QByteArray(), true, nullptr);
        return writer.GetLastError() == 0;
    }
    VNImageFilesWriter writer;
    QByteArray settings;
    if (kind == 1)
    {
        VNPNGCompressionSettings png;
        png.Restore(QByteArray());
        settings = png.Serialize();
    }
    else
        settings = VNJPEGCompressionSettings().Serialize();
    writer.WriteDocument(g_document->document, path + QLatin1String(kind == 1 ? "png" : "jpg"), settings, true,
                         nullptr);
    return writer.GetLastError() == 0;
}

double DocumentProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Ours, then the baseline, in each iteration, so that both meet the same load.
void BM_DocumentSave(benchmark::State& state)
{
    const int kind = int(state.range(0));
    double ours = 0;
    double oursProcessor = 0;
    double baseline = 0;
    double floor = 0;
    BenchStallWatch stall;
    for (auto _ : state)
    {
        const double processor = DocumentProcessSeconds();
        const auto start = std::chrono::steady_clock::now();
        stall.Start();
        const bool saved = DocumentSave(kind);
        stall.Stop();
        if (!saved)
        {
            state.SkipWithError("the save failed");
            return;
        }
        const double seconds = Seconds(start);
        oursProcessor += DocumentProcessSeconds() - processor;
        ours += seconds;
        baseline += DocumentBaseline(kind);
        if (kind == 0)
            floor += DocumentFloor();
        state.SetIterationTime(seconds);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000.0;
    state.counters["ours_cpu_ms"] = oursProcessor / n * 1000.0;
    state.counters[g_document->vips ? "vips_ms" : "qt_ms"] = baseline / n * 1000.0;
    state.counters["ratio"] = ours / baseline;
    state.counters["gui_stall_ms"] = stall.LongestMs();
    if (kind == 0)
    {
        state.counters["floor_ms"] = floor / n * 1000.0;
        state.counters["ratio_floor"] = ours / floor;
    }
    state.SetLabel(DocumentKinds[kind]);
}

BENCHMARK(BM_DocumentSave)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The five layers, the document composed, and the baselines' inputs.
void DocumentPrepare(DocumentSource& source)
{
    source.document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    source.document->SetSize(QSize(Width, Height));
    for (int i = 0; i < DocumentLayers; ++i)
    {
        const BenchImage layer = BenchPhoto(Width, Height, quint32(i * 29));
        source.layers.push_back(BenchToQImage(layer));
        const QImage rgb = source.layers.back().convertToFormat(QImage::Format_RGB888);
        source.rgbLayers.emplace_back(reinterpret_cast<const char*>(rgb.constBits()), int(rgb.sizeInBytes()));
        source.document->AddLayer(QStringLiteral("Layer %1").arg(i + 1), layer);
    }
    source.flat = BenchToQImage(source.document->ComposeImage());
    source.vips = !QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty();
    if (!source.vips)
        return;
    g_document = &source;
    for (int i = 0; i < DocumentLayers; ++i)
        source.vipsLayers << DocumentVipsInput(source.layers[size_t(i)], QStringLiteral("layer%1").arg(i));
    source.vipsFlat = DocumentVipsInput(source.flat, QStringLiteral("flat"));
    source.layers.clear();
    source.flat = QImage();
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Magick::InitializeMagick(nullptr);
    BenchTileStore tiles;
    KLDocumentFactory::InitInstance();
    QTemporaryDir documentDir;
    DocumentSource document;
    document.folder = documentDir.path();
    DocumentPrepare(document);
    g_document = &document;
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
    g_document = nullptr;
    KLDocumentFactory::Instance()->Release(document.document);
    KLDocumentFactory::ReleaseInstance();
    return 0;
}
