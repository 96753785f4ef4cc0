// Loading an image into a mask: the mask dialog's read and lightness
// conversion of a 6000 x 4000 picture (a reader that hands out a shared copy,
// so every tile is detached before it is written), against the same
// lightness loop over one QImage of that size, detached as well, in the same
// run.
#include "BenchSupport.h"
#include "KLApplication.h"
#include "KLLoadImageForMaskDialog.h"
#include "VNImageFileReader.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>

#include <algorithm>

namespace
{
constexpr int LoadMaskBenchWidth = 6000;
constexpr int LoadMaskBenchHeight = 4000;

// Hands out its picture as a copy sharing the tiles, as a reader's cache would.
class LoadMaskBenchReader : public VNImageFileReader
{
public:
    explicit LoadMaskBenchReader(const BenchImage& image)
        : m_image(image)
    {
    }

    QString GetUID() override { return QStringLiteral("bench"); }
    QString GetName() override { return QStringLiteral("Bench"); }
    QStringList GetExtensions() override { return {}; }
    bool CanRead(const QString&) override { return true; }
    void Cancel() override {}
    QSize GetImageSize(const QString&) override { return m_image.GetSize(); }
    QImage ReadThumbnail(const QString&) override { return QImage(); }
    BenchImage Read(const QString&, const QByteArray&, bool, QWidget*) override { return m_image; }
    BenchImage Read(const QString&, bool, QWidget*) override { return m_image; }
    KLDocumentInterface* ReadDocument(const QString&, bool, QWidget*) override { return nullptr; }
    void ReadIntoDocument(const QString&, const QByteArray&, KLDocumentInterface*, bool, QWidget*) override {}
    QByteArray GetSettings() override { return QByteArray(); }
    int GetLastError() override { return 0; }
    void SetColorProfile(const VNCMSProfile&) override {}

private:
    const BenchImage m_image;
};

// The pixel rule on one QImage: alpha (largest + smallest) / 2, colour 0.
void LoadMaskBenchLightness(QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
    {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4)
        {
            const int largest = std::max({pixel[0], pixel[1], pixel[2]});
            const int smallest = std::min({pixel[0], pixel[1], pixel[2]});
            pixel[0] = pixel[1] = pixel[2] = 0;
            pixel[3] = uchar((largest + smallest) / 2);
        }
    }
}

void BM_MaskConversion(benchmark::State& state)
{
    const BenchImage photo = BenchPhoto(LoadMaskBenchWidth, LoadMaskBenchHeight, 7);
    QImage plain(LoadMaskBenchWidth, LoadMaskBenchHeight, QImage::Format_ARGB32);
    for (int y = 0; y < LoadMaskBenchHeight; ++y)
        photo.GetRow(unsigned(y), plain.scanLine(y), unsigned(LoadMaskBenchWidth * 4));
    LoadMaskBenchReader reader(photo);
    double dialogMs = 0;
    double plainMs = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        {
            KLLoadImageForMaskDialog dialog(&reader, QStringLiteral("bench"), nullptr);
            dialog.Execute();
            dialog.WaitForFinished();
            benchmark::DoNotOptimize(dialog.GetImage().GetColor(0, 0));
        }
        dialogMs += timer.nsecsElapsed() / 1e6;

        timer.restart();
        QImage copy = plain;
        copy.detach();
        LoadMaskBenchLightness(copy);
        benchmark::DoNotOptimize(copy.constBits());
        plainMs += timer.nsecsElapsed() / 1e6;
    }
    const double rounds = double(state.iterations());
    state.counters["dialog_ms"] = dialogMs / rounds;
    state.counters["qimage_ms"] = plainMs / rounds;
    state.counters["ratio_to_qimage"] = plainMs > 0 ? dialogMs / plainMs : 0;
}
} // namespace

BENCHMARK(BM_MaskConversion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KLApplication application(argc, argv);
    BenchTileStore tiles;
    RunBenchmarks(argc, argv);
    return 0;
}
