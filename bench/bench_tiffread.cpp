// Unprompted full reads of 100-megapixel TIFF files (LZW, Deflate and JPEG
// strips, and LZW tiles) through the general reader, beside vips decoding
// the same file in a process of its own ("vips avg", which decodes every
// pixel and writes nothing). The counter "ratio" is the reader's time over
// vips' (aim: within 1.5). The files are made by vips from one
// photograph-like picture in a temporary folder.
#include "BenchSupport.h"
#include "VNImageFilesReader.h"

#include <Magick++.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int Width = 10000;
constexpr int Height = 10000;

struct Variant
{
    const char* name;
    // vips' save options for the variant.
    const char* options;
};

const Variant Variants[] = {{"LZW", "[compression=lzw]"},
                            {"Deflate", "[compression=deflate]"},
                            {"JPEG", "[compression=jpeg,Q=92]"},
                            {"LZW tiles", "[compression=lzw,tile,tile-width=256,tile-height=256]"}};

// A photograph-like picture as a binary PPM, written a row at a time:
// smooth gradients with a little noise.
bool WritePicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("P6\n%1 %2\n255\n").arg(Width).arg(Height).toLatin1());
    std::vector<char> row(size_t(Width) * 3);
    quint32 noise = 7;
    for (int y = 0; y < Height; ++y)
    {
        for (int x = 0; x < Width; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            const int n = int((noise >> 24) & 15u) - 8;
            const int base[3] = {x * 255 / Width, y * 255 / Height, (x + y) * 255 / (Width + Height)};
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + size_t(c)] = char(std::min(255, std::max(0, base[c] + n)));
        }
        if (file.write(row.data(), qint64(row.size())) != qint64(row.size()))
            return false;
    }
    return true;
}

bool RunVips(const QStringList& arguments)
{
    QProcess vips;
    vips.start(QStringLiteral("vips"), arguments);
    return vips.waitForFinished(-1) && vips.exitStatus() == QProcess::NormalExit && vips.exitCode() == 0;
}

class TiffFiles
{
public:
    TiffFiles()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty())
            return;
        const QString picture = m_dir.filePath(QStringLiteral("picture.ppm"));
        if (!WritePicture(picture))
            return;
        for (const Variant& variant : Variants)
        {
            const QString path = m_dir.filePath(QString::fromLatin1(variant.name).replace(' ', '-') + ".tif");
            if (RunVips({QStringLiteral("copy"), picture, path + QLatin1String(variant.options)}))
                m_paths[variant.name] = path;
        }
        QFile::remove(picture);
    }
    QString Path(const char* name) const { return m_paths.count(name) ? m_paths.at(name) : QString(); }

private:
    QTemporaryDir m_dir;
    std::map<std::string, QString> m_paths;
};

TiffFiles* g_files = nullptr;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration decodes the file once with vips and once with the reader,
// one right after the other, so that both meet the same load on the
// machine; the iteration time is the reader's, the counters give both means
// and their ratio.
void BM_TiffRead(benchmark::State& state)
{
    const Variant& variant = Variants[state.range(0)];
    const QString path = g_files->Path(variant.name);
    state.SetLabel(variant.name);
    if (path.isEmpty())
    {
        state.SkipWithError("vips cannot make the file");
        return;
    }
    double vipsSeconds = 0;
    double readerSeconds = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        if (!RunVips({QStringLiteral("avg"), path}))
            state.SkipWithError("vips cannot decode the file");
        vipsSeconds += Seconds(start);

        start = std::chrono::steady_clock::now();
        {
            VNImageFilesReader reader;
            const VNImageFilesReader::Image image = reader.Read(path, false, nullptr);
            if (reader.GetLastError() != 0 || image.GetWidth() != Width || image.GetHeight() != Height)
                state.SkipWithError("read failed");
        }
        const double own = Seconds(start);
        readerSeconds += own;
        state.SetIterationTime(own);
    }
    const double n = double(state.iterations());
    state.counters["vips_ms"] = vipsSeconds / n * 1000.0;
    state.counters["reader_ms"] = readerSeconds / n * 1000.0;
    state.counters["ratio"] = readerSeconds / vipsSeconds;
}

BENCHMARK(BM_TiffRead)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Magick::InitializeMagick(nullptr);
    BenchTileStore tiles;
    TiffFiles files;
    g_files = &files;
    RunBenchmarks(argc, argv);
    g_files = nullptr;
    return 0;
}
