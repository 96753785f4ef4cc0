// Unprompted save and reopen of a 6000 x 4000 document of ten photo-like
// layers (two masked) in the native layered format, beside Qt's PNG writer
// and reader on the same pixels (every layer and mask as its own PNG) at zlib
// level 6, in the same run. "ratio" is ours over Qt's (aims: save within 1.3,
// reopen within 1.5). Also printed: the file size and the peak of temporary
// disk, sampled every few milliseconds in the private temporary folder and in
// the target's folder (the save streams into a file beside the target). The
// tile store's swap files in the private folder are counted apart
// (peak_swap_MB): they hold the pixels of any large document, however it was
// opened.
#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLPrivateFolder.h"
#include "VNInternalIOReader.h"
#include "VNInternalIOWriter.h"

#include <Magick++.h>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
constexpr int NativeWidth = 6000;
constexpr int NativeHeight = 4000;
constexpr int NativeLayers = 10;
constexpr int NativeMasked = 2;

struct NativeSource
{
    KLDocumentInterface* document = nullptr;
    std::vector<QImage> pictures; // every layer and mask, as Qt's side writes them
    QString folder;
};

NativeSource* g_native = nullptr;

double NativeSeconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A greyscale mask: a soft diagonal ramp.
BenchImage NativeMask(quint32 variant)
{
    BenchImage mask{unsigned(NativeWidth), unsigned(NativeHeight)};
    std::vector<quint32> row(NativeWidth);
    for (int y = 0; y < NativeHeight; ++y)
    {
        for (int x = 0; x < NativeWidth; ++x)
        {
            const quint32 v = (quint32(x + y) * 255u / unsigned(NativeWidth + NativeHeight) + variant) & 255u;
            row[size_t(x)] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
        mask.SetRow(unsigned(y), row.data(), unsigned(NativeWidth * 4));
    }
    return mask;
}

// The bytes of the files in folder: [0] the tile store's swap files, [1]
// all others.
std::array<qint64, 2> NativeFolderBytes(const QString& folder)
{
    std::array<qint64, 2> bytes{0, 0};
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
    {
        files.next();
        bytes[files.fileName().endsWith(QLatin1String(".swap")) ? 0 : 1] += files.fileInfo().size();
    }
    return bytes;
}

// Samples the bytes in the given folders until stopped; the peaks are the
// most seen above what was there at the start, swap files and others apart.
class NativeDiskSampler
{
public:
    explicit NativeDiskSampler(QStringList folders)
        : m_folders(std::move(folders))
        , m_base(Total())
        , m_thread([this] {
            while (!m_stop.load())
            {
                const std::array<qint64, 2> now = Total();
                m_peakSwap = std::max(m_peakSwap.load(), now[0] - m_base[0]);
                m_peak = std::max(m_peak.load(), now[1] - m_base[1]);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }

    // The peak of files other than swap files.
    qint64 Stop()
    {
        m_stop = true;
        m_thread.join();
        return m_peak;
    }
    qint64 PeakSwap() const { return m_peakSwap; }

private:
    std::array<qint64, 2> Total() const
    {
        std::array<qint64, 2> bytes{0, 0};
        for (const QString& folder : m_folders)
        {
            const std::array<qint64, 2> in = NativeFolderBytes(folder);
            bytes[0] += in[0];
            bytes[1] += in[1];
        }
        return bytes;
    }

    QStringList m_folders;
    std::array<qint64, 2> m_base;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_peak{0};
    std::atomic<qint64> m_peakSwap{0};
    std::thread m_thread;
};

QString NativeTarget()
{
    return g_native->folder + QStringLiteral("/bench.varnx");
}

QString NativePng(size_t i)
{
    return g_native->folder + QStringLiteral("/qt%1.png").arg(i);
}

void NativeQtSave()
{
    for (size_t i = 0; i < g_native->pictures.size(); ++i)
    {
        // Qt's PNG writer takes its compression on a scale of 0 to 100, in
        // steps of about ten per zlib level (6 there is zlib level 0, no
        // compression); left unset it uses zlib's default, level 6.
        QImageWriter writer(NativePng(i), "png");
        if (!writer.write(g_native->pictures[i]))
            qFatal("Qt's PNG writer failed.");
    }
}

void BM_NativeSave(benchmark::State& state)
{
    const QStringList folders{g_native->folder, KLPrivateFolder::PrepareTemporary(QDir::tempPath())};
    double ours = 0.0;
    double qt = 0.0;
    qint64 peak = 0;
    qint64 swap = 0;
    for (auto _ : state)
    {
        NativeDiskSampler sampler(folders);
        auto start = std::chrono::steady_clock::now();
        VNInternalIOWriter writer;
        writer.WriteDocument(g_native->document, NativeTarget(), QByteArray(), false, nullptr);
        const double seconds = NativeSeconds(start);
        peak = std::max(peak, sampler.Stop());
        swap = std::max(swap, sampler.PeakSwap());
        if (writer.GetLastError() != 0)
        {
            state.SkipWithError("The native writer failed.");
            return;
        }
        ours += seconds;
        start = std::chrono::steady_clock::now();
        NativeQtSave();
        qt += NativeSeconds(start);
        state.SetIterationTime(seconds);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000.0;
    state.counters["qt_png_ms"] = qt / n * 1000.0;
    state.counters["ratio"] = ours / qt;
    state.counters["file_MB"] = double(QFileInfo(NativeTarget()).size()) / 1e6;
    state.counters["peak_tmp_MB"] = double(peak) / 1e6;
    state.counters["peak_swap_MB"] = double(swap) / 1e6;
}

void BM_NativeReopen(benchmark::State& state)
{
    if (!QFileInfo::exists(NativeTarget()))
    {
        VNInternalIOWriter writer;
        writer.WriteDocument(g_native->document, NativeTarget(), QByteArray(), false, nullptr);
        NativeQtSave();
    }
    const QStringList folders{KLPrivateFolder::PrepareTemporary(QDir::tempPath())};
    double ours = 0.0;
    double qt = 0.0;
    qint64 peak = 0;
    qint64 swap = 0;
    for (auto _ : state)
    {
        NativeDiskSampler sampler(folders);
        auto start = std::chrono::steady_clock::now();
        VNInternalIOReader reader;
        KLDocumentInterface* document = reader.ReadDocument(NativeTarget(), false, nullptr);
        const double seconds = NativeSeconds(start);
        peak = std::max(peak, sampler.Stop());
        swap = std::max(swap, sampler.PeakSwap());
        const int status = reader.GetLastError();
        KLDocumentFactory::Instance()->Release(document);
        if (status != 0)
        {
            state.SkipWithError("The native reader failed.");
            return;
        }
        ours += seconds;
        start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < g_native->pictures.size(); ++i)
        {
            QImageReader png(NativePng(i), "png");
            if (png.read().isNull())
                qFatal("Qt's PNG reader failed.");
        }
        qt += NativeSeconds(start);
        state.SetIterationTime(seconds);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000.0;
    state.counters["qt_png_ms"] = qt / n * 1000.0;
    state.counters["ratio"] = ours / qt;
    state.counters["peak_tmp_MB"] = double(peak) / 1e6;
    state.counters["peak_swap_MB"] = double(swap) / 1e6;
}

BENCHMARK(BM_NativeSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_NativeReopen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Magick::InitializeMagick(nullptr);
    BenchTileStore tiles;
    KLDocumentFactory::InitInstance();
    {
        QTemporaryDir dir;
        NativeSource source;
        source.folder = dir.path();
        source.document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        source.document->SetSize(QSize(NativeWidth, NativeHeight));
        for (int i = 0; i < NativeLayers; ++i)
        {
            const BenchImage layer = BenchPhoto(NativeWidth, NativeHeight, quint32(i * 17));
            source.pictures.push_back(BenchToQImage(layer));
            source.document->AddLayer(QStringLiteral("Layer %1").arg(i + 1), layer);
        }
        for (int i = 0; i < NativeMasked; ++i)
        {
            const BenchImage mask = NativeMask(quint32(i * 40));
            source.pictures.push_back(BenchToQImage(mask));
            source.document->CreateMask(uint(i + 1), mask, false);
        }
        g_native = &source;
        RunBenchmarks(argc, argv);
        g_native = nullptr;
        KLDocumentFactory::Instance()->Release(source.document);
    }
    KLDocumentFactory::ReleaseInstance();
    return 0;
}
