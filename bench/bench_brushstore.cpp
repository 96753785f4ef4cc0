// Brush tips and brush records. A tip drawn by GetImageAtStep at 16, 250 and
// 2500 pixels against a bare QPainter filling the same gradient ellipse; and
// 500 brushes (a third of them pixmap brushes with 300 x 300 tips) written
// and read as a preset file holds them, against QImage encoding and decoding
// the same PNGs plus the file's bytes. Each figure is reported as a ratio to
// its baseline, timed in the same run.
#include "BenchSupport.h"
#include "PixmapBrush.h"
#include "RoundBrush.h"
#include "SoftRoundBrush.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>

#include <memory>
#include <vector>

namespace
{
// Draws the tip that the brush's own drawing is measured against. The gradient falls from alpha
// 255 at the centre to 127 at the rim; at size 250 both the centre coordinates and the radius are
// 125, so the circle touches all four sides.
QImage BrushBareEllipse(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels, and the ellipse leaves the corners
    // unpainted, so the image is cleared first.
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRadialGradient gradient(size / 2.0, size / 2.0, size / 2.0);
    gradient.setColorAt(0, QColor(0, 0, 0, 255));
    gradient.setColorAt(1, QColor(0, 0, 0, 127));
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(0, 0, size, size));
    return image;
}

// Times both drawings in turn within one iteration, so the two sums cover the same number of
// calls. For Arg(250) the brush is set to 500 and its single step brings the tip back to 250, the
// size given to the bare ellipse.
void BrushTipAtStep(benchmark::State& state)
{
    const int size = int(state.range(0));
    RoundBrush brush;
    // Twice the size, halved at the only step: every call draws a new tip.
    brush.SetSize(size * 2);
    brush.SetHardness(50);
    brush.SetSizeDynamicsSteps(1);
    brush.SetSizeDynamicsMinSize(50);
    double tipMs = 0;
    double bareMs = 0;
    for (auto _ : state)
    {
        tipMs += BenchTimeMs([&] { benchmark::DoNotOptimize(brush.GetImageAtStep(1)); });
        bareMs += BenchTimeMs([&] { benchmark::DoNotOptimize(BrushBareEllipse(size)); });
    }
    state.counters["tip_ms"] = tipMs / double(state.iterations());
    state.counters["bare_ms"] = bareMs / double(state.iterations());
    state.counters["ratio"] = tipMs / bareMs;
}
BENCHMARK(BrushTipAtStep)->Arg(16)->Arg(250)->Arg(2500)->Unit(benchmark::kMillisecond);

// Owns the brushes. The tips list has one entry per pixmap brush, in creation order, and none for
// the round kinds.
struct BrushSet
{
    std::vector<std::unique_ptr<BrushBase>> brushes;
    std::vector<QImage> tips;
};

// The remainder of i by 3 picks the kind: 0 is round, 1 is pixmap, 2 is soft round. Over 0 to 499
// that gives 167, 167 and 166 brushes.
BrushSet BrushMakeSet()
{
    BrushSet set;
    for (int i = 0; i < 500; ++i)
    {
        if (i % 3 == 1)
        {
            auto brush = std::make_unique<PixmapBrush>();
            QImage picture(300, 300, QImage::Format_ARGB32);
            // The index shifts the red channel, so neighbouring pixmap brushes differ. For i = 1
            // the pixel at (40, 10) gets red (280 + 1) & 255 = 25, green 50 and blue 50.
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 300; ++x)
                    picture.setPixel(x, y, qRgba((x * 7 + i) & 255, (y * 5) & 255, (x + y) & 255, 255));
            brush->SetImage(picture);
            // The tip is read back from the brush, so the baseline encodes what the brush holds,
            // and it has to be read before the pointer is moved away.
            set.tips.push_back(brush->GetTip());
            set.brushes.push_back(std::move(brush));
        }
        else if (i % 3 == 0)
            set.brushes.push_back(std::make_unique<RoundBrush>());
        else
            set.brushes.push_back(std::make_unique<SoftRoundBrush>());
    }
    return set;
}

QByteArray BrushWriteSet(const BrushSet& set)
{
    QByteArray bytes("VNBrushPresetManager 1.00000");
    QBuffer buffer(&bytes);
    // Append puts the first record after the 28 header bytes; without it the records would take
    // the header's place.
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    for (const auto& brush : set.brushes)
    {
        QDataStream stream(&buffer);
        // The kind goes ahead of the brush's own data, because BrushReadSet must know which class
        // to create before it can call Deserialize.
        stream << brush->GetTypeID();
        brush->Serialize(&buffer);
    }
    return bytes;
}

int BrushReadSet(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Skips the 28 characters of the header that BrushWriteSet puts in front; the two must change
    // together.
    buffer.seek(28);
    int read = 0;
    // Records carry no length here, so each Deserialize has to stop exactly at the end of its
    // record for the next kind to be read correctly.
    while (!buffer.atEnd())
    {
        QDataStream stream(&buffer);
        QString kind;
        stream >> kind;
        std::unique_ptr<BrushBase> brush;
        if (kind == RoundBrush::KindId())
            brush = std::make_unique<RoundBrush>();
        else if (kind == PixmapBrush::KindId())
            brush = std::make_unique<PixmapBrush>();
        else
            brush = std::make_unique<SoftRoundBrush>();
        read += brush->Deserialize(&buffer) ? 1 : 0;
    }
    return read;
}

std::vector<QByteArray> BrushEncodeTips(const BrushSet& set)
{
    std::vector<QByteArray> pngs;
    for (const QImage& tip : set.tips)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tip.save(&buffer, "PNG");
        pngs.push_back(png);
    }
    return pngs;
}

void BrushSaveSet(benchmark::State& state)
{
    const BrushSet set = BrushMakeSet();
    double storeMs = 0;
    double bareMs = 0;
    for (auto _ : state)
    {
        QByteArray file;
        storeMs += BenchTimeMs([&] { file = BrushWriteSet(set); });
        bareMs += BenchTimeMs([&] {
            QByteArray bytes;
            for (const QByteArray& png : BrushEncodeTips(set))
                bytes += png;
            // Brings the joined PNGs to the length of the real file, so the baseline handles the
            // same number of bytes.
            bytes.resize(file.size());
            benchmark::DoNotOptimize(bytes.data());
        });
    }
    state.counters["store_ms"] = storeMs / double(state.iterations());
    state.counters["bare_ms"] = bareMs / double(state.iterations());
    state.counters["ratio"] = storeMs / bareMs;
}
BENCHMARK(BrushSaveSet)->Unit(benchmark::kMillisecond);

void BrushLoadSet(benchmark::State& state)
{
    const BrushSet set = BrushMakeSet();
    // The file and the PNGs are made once before the loop, so the timings below hold reading and
    // decoding only.
    const QByteArray file = BrushWriteSet(set);
    const std::vector<QByteArray> pngs = BrushEncodeTips(set);
    double storeMs = 0;
    double bareMs = 0;
    for (auto _ : state)
    {
        storeMs += BenchTimeMs([&] { benchmark::DoNotOptimize(BrushReadSet(file)); });
        bareMs += BenchTimeMs([&] {
            // Building from pointer and length forces a real copy of the bytes; copying the
            // QByteArray itself would only share them.
            QByteArray copy(file.constData(), file.size());
            benchmark::DoNotOptimize(copy.data());
            for (const QByteArray& png : pngs)
                benchmark::DoNotOptimize(QImage::fromData(png, "PNG"));
        });
    }
    state.counters["store_ms"] = storeMs / double(state.iterations());
    state.counters["bare_ms"] = bareMs / double(state.iterations());
    state.counters["ratio"] = storeMs / bareMs;
}
BENCHMARK(BrushLoadSet)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable while the application object is constructed, so it must be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
