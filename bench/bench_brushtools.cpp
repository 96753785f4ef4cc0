// The brush tools' own pixel work against plain baselines in the same run:
// the red-eye correction over a 6000 x 4000 layer against the same rule in a
// plain QImage loop (aim within 1.5x); the clone stamp's preview of a
// 500-pixel brush against a QPainter source copy followed by destination-in
// (aim within 2x); and the brush outline cursor of a 1000-pixel brush
// against its two drawPath calls into bitmaps (aim within 1.5x). Each
// figure is printed as the ratio of the tool's time to its baseline's.

#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "VNApplication.h"
#include "VNRedEyeOperation.h"
#include "private/VNBrushOutlineCursor.h"
#include "private/VNStampPattern.h"

#include <QtGui/QBitmap>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdio>

namespace
{
const QSize kBrushToolsLayer(6000, 4000);

// A picture of the layer's size whose reds are strong enough to be corrected
// in about half of its pixels.
QImage BrushToolsRedPicture()
{
    // Red runs up to 255 while green and blue stop at 127. At x = 30, y = 0 the pixel is (210, 30,
    // 30), and 210 / (15 + 30) is about 4.7, above the 1.0 that BM_RedEye passes.
    QImage picture(kBrushToolsLayer, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgba((x * 7 + y) & 255, (x + y * 3) & 127, (x ^ y) & 127, 255);
    }
    return picture;
}

// Replaces red by green plus half of blue wherever red divided by that sum exceeds the intensity;
// green, blue and alpha stay as they are. The division is in floating point, so green and blue of
// 0 are no special case: a positive red gives infinity and is corrected to 0, and a red of 0 gives
// NaN, which fails the comparison and leaves the pixel alone.
void BrushToolsRedLoop(QImage& picture, double intensity)
{
    for (int y = 0; y < picture.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
        {
            const QRgb p = line[x];
            const int r = qRed(p);
            const int g = qGreen(p);
            const int b = qBlue(p);
            if (double(r) / (0.5 * b + g) > intensity)
                line[x] = qRgba(std::min(g + b / 2, 255), g, b, qAlpha(p));
        }
    }
}

void BM_RedEye(benchmark::State& state)
{
    const QImage picture = BrushToolsRedPicture();
    BenchImage layer{unsigned(picture.width()), unsigned(picture.height())};
    // Both sides must start from the same pixels, so the layer is filled from the picture row by
    // row.
    for (int y = 0; y < picture.height(); ++y)
        layer.SetRow(unsigned(y), picture.constScanLine(y), unsigned(picture.bytesPerLine()));
    double tool = 0.0;
    double base = 0.0;
    for (auto _ : state)
    {
        // Each iteration starts from the uncorrected picture again. A corrected pixel has a ratio
        // of at most 1, so a second pass at 1.0 would find nothing to do. The assignment only
        // shares the pixels; the first scanLine call in the loop detaches them, so copying
        // 96,000,000 bytes is part of the baseline's time.
        QImage plain = picture;
        base += BenchTimeMs([&] {
            BrushToolsRedLoop(plain, 1.0);
            benchmark::ClobberMemory();
        });
        BenchImage tiled = layer;
        tool += BenchTimeMs([&] {
            VNRedEyeOperation::CorrectTiles(tiled, tiled.GetRect(), 1.0, [](int) {});
            benchmark::ClobberMemory();
        });
    }
    state.counters["ratio"] = tool / base;
    state.counters["run_ms"] = tool / double(state.iterations());
    state.counters["baseline_ms"] = base / double(state.iterations());
    std::printf("red-eye 6000 x 4000: %.1f ms against the QImage loop's %.1f ms: ratio %.2fx (aim within 1.5x)\n",
                tool / double(state.iterations()), base / double(state.iterations()), tool / base);
}

// A round tip of the side, opaque in the middle and fading at its rim.
QImage BrushToolsTip(int side)
{
    QImage tip(side, side, QImage::Format_ARGB32);
    // The area outside the circle must have alpha 0, since the baseline in BM_StampPreview cuts
    // the picture by this alpha.
    tip.fill(Qt::transparent);
    QPainter painter(&tip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0, 0, side, side));
    return tip;
}

void BM_StampPreview(benchmark::State& state)
{
    const QImage tip = BrushToolsTip(500);
    // The copy has the size of the document's layer, 2000 x 1500. Its content differs from the
    // layer's photo, so the two results are comparable in time but not pixel by pixel.
    const QImage picture = BrushToolsRedPicture().copy(0, 0, 2000, 1500);
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->EnableStyle(false);
    document->SetSize(picture.size());
    document->AddLayer(QStringLiteral("Photo"), BenchPhoto(picture.width(), picture.height(), 5));
    const QPointF source(700, 600);
    const QPointF cursor(1200, 800);
    double tool = 0.0;
    double base = 0.0;
    for (auto _ : state)
    {
        base += BenchTimeMs([&] {
            QImage shown(tip.size(), QImage::Format_ARGB32);
            QPainter painter(&shown);
            // The image is still uninitialised here, so the picture has to replace its pixels and
            // not blend with them.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // The source rectangle is the tip's size centred on the source point: (700, 600) less
            // 250 each way starts at (450, 350) and ends inside the 2000 x 1500 picture.
            painter.drawImage(QPoint(0, 0), picture, QRect(source.toPoint() - QPoint(250, 250), tip.size()));
            // Keeps the picture just drawn and scales it by the tip's alpha, so it must follow the
            // source copy.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(0, 0, tip);
            painter.end();
            // The flag spares the scan for a fully opaque image, which would add time that has
            // nothing to do with composing the preview.
            QPixmap pixmap = QPixmap::fromImage(shown, Qt::NoOpaqueDetection);
            benchmark::DoNotOptimize(pixmap);
        });
        tool += BenchTimeMs([&] {
            VNStampPatternResult result =
                VNStampPattern::Build(tip, document, 1, source, cursor, cursor, false, 1.0);
            benchmark::DoNotOptimize(result);
        });
    }
    KLDocumentFactory::Instance()->Release(document);
    state.counters["ratio"] = tool / base;
    state.counters["run_ms"] = tool / double(state.iterations());
    state.counters["baseline_ms"] = base / double(state.iterations());
    std::printf("stamp preview 500 px: %.2f ms against QPainter's %.2f ms: ratio %.2fx (aim within 2x)\n",
                tool / double(state.iterations()), base / double(state.iterations()), tool / base);
}

void BM_OutlineCursor(benchmark::State& state)
{
    QPainterPath shape;
    shape.addEllipse(QRectF(0, 0, 1000, 1000));
    // Both cursors are built once outside the loop, so their cost is not charged to Make.
    const QCursor small = VNBrushOutlineCursor::MakeSmallCursor();
    const QCursor target = VNBrushOutlineCursor::MakeTargetCursor();
    const QSize cap(3840, 2160);
    // Width 0 makes a cosmetic pen, one pixel wide under any scale, and color1 sets bits in a
    // bitmap.
    const QPen pen(Qt::color1, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    double tool = 0.0;
    double base = 0.0;
    for (auto _ : state)
    {
        base += BenchTimeMs([&] {
            QBitmap bitmap(1024, 1024);
            QBitmap mask(1024, 1024);
            // New bitmaps have undefined content; clearing sets the bits to color0 so that only
            // the outline stands out.
            bitmap.clear();
            mask.clear();
            // The same outline goes into both bitmaps, since a bitmap cursor is made of a picture
            // and a mask of equal size.
            for (QBitmap* into : {&bitmap, &mask})
            {
                QPainter painter(into);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(shape);
            }
            benchmark::DoNotOptimize(mask);
        });
        tool += BenchTimeMs([&] {
            QCursor cursor = VNBrushOutlineCursor::Make(shape, 1.0, cap, small, target);
            benchmark::DoNotOptimize(cursor);
        });
    }
    state.counters["ratio"] = tool / base;
    state.counters["run_ms"] = tool / double(state.iterations());
    state.counters["baseline_ms"] = base / double(state.iterations());
    std::printf("outline cursor 1000 px: %.2f ms against two drawPath calls' %.2f ms: ratio %.2fx (aim within 1.5x)\n",
                tool / double(state.iterations()), base / double(state.iterations()), tool / base);
}

// With a fixed iteration count the library need not call the function repeatedly to find one,
// which would repeat the printed line. Its own reported time covers baseline and tool together;
// the counters separate them.
BENCHMARK(BM_RedEye)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StampPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_OutlineCursor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VNApplication application(argc, argv);
    // Created before the factory and destroyed after ReleaseInstance, so it is there for as long
    // as documents can exist.
    BenchTileStore tiles;
    KLDocumentFactory::InitInstance();
    RunBenchmarks(argc, argv);
    KLDocumentFactory::ReleaseInstance();
    return 0;
}
