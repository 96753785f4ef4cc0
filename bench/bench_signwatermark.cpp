// The sign and the watermark on a 6000 x 4000 picture, each against the
// least work that gives the same picture, in the same run:
// - sign: Apply with a 1200 x 600 PNG (read through the image file plug-in's
//   reader on every Apply) against the reader's decode of that file plus one
//   BlendOn of it at the same place (aim: within 1.2); the reader decodes
//   through QImage, the same for both;
// - watermark: Apply with 3 x 3 cells of a 96-pixel text turned by 30
//   degrees against nine QPainter::drawText of that text on a 6000 x 4000
//   QImage (aim: within 2).
// Each iteration runs both, one right after the other, on fresh copies of
// the picture; the iteration time is the adjustment's, the counter "ratio"
// its time over the baseline's.
#include "BenchSupport.h"
#include "KLAdjustmentDataStream.h"
#include "KLCompositing.h"
#include "KLSign.h"
#include "KLSignWidget.h"
#include "KLWatermark.h"
#include "KLWatermarkWidget.h"
#include "VNAdjustmentManager.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"
#include "StampImageFiles.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <chrono>

namespace
{
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kSignWidth = 1200;
constexpr int kSignHeight = 600;
constexpr int kCells = 3;
constexpr int kAngle = 30;

BenchImage* g_picture = nullptr;
QString* g_signPath = nullptr;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Params>
QByteArray SessionBlock(const Params& params)
{
    QMap<int, QVariant> values;
    values.insert(0, QVariant(1));
    values.insert(1, QVariant(KLAdjustmentDataStream::WriteRecord(params)));
    return KLAdjustmentDataStream::WriteSessionData(values);
}

QFont WatermarkFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(96);
    return font;
}

quint32 BenchPixel(const BenchImage& image, const QPoint& point)
{
    quint32 word = 0;
    image.GetRow(quint32(point.y()), quint32(point.x()), reinterpret_cast<KLRGBA32i*>(&word), sizeof(word));
    return word;
}

void ReportRatio(benchmark::State& state, double own, double baseline)
{
    const double n = double(state.iterations());
    state.counters["own_ms"] = own / n * 1000.0;
    state.counters["baseline_ms"] = baseline / n * 1000.0;
    state.counters["ratio"] = own / baseline;
}

void BM_SignApply(benchmark::State& state)
{
    KLSign sign;
    KLSignWidget::Params params;
    params.fileName = *g_signPath;
    params.alignment = int(Qt::AlignRight | Qt::AlignBottom);
    const QString session = sign.CreateSession();
    sign.SetSessionData(session, SessionBlock(params));
    const QRect placed(QPoint(kWidth - 5 - kSignWidth, kHeight - 5 - kSignHeight), QSize(kSignWidth, kSignHeight));
    double own = 0;
    double baseline = 0;
    for (auto _ : state)
    {
        BenchImage target = *g_picture;
        auto start = std::chrono::steady_clock::now();
        {
            VNImageFileManager* manager = VNImageFileManager::GetInstance();
            VNImageFileReader* reader = manager->AcquireReader(QStringLiteral("png"));
            const BenchImage decoded = reader->Read(*g_signPath, false, nullptr);
            manager->ReleaseAcquiredReader(reader);
            BlendOn(decoded, decoded.GetRect(), 0, target, placed, 1.0, false);
        }
        baseline += Seconds(start);

        BenchImage stamped = *g_picture;
        start = std::chrono::steady_clock::now();
        if (!sign.Apply(session, &stamped, stamped.GetRect(), QSize()) ||
            BenchPixel(stamped, placed.center()) != BenchPixel(target, placed.center()))
            state.SkipWithError("sign not applied");
        const double time = Seconds(start);
        own += time;
        state.SetIterationTime(time);
    }
    ReportRatio(state, own, baseline);
}

void BM_WatermarkApply(benchmark::State& state)
{
    KLWatermark watermark;
    KLWatermarkWidget::Params params;
    params.text = QStringLiteral("Varnex proof");
    params.font = WatermarkFont();
    params.angle = kAngle;
    params.color = Qt::white;
    params.opacity = 70;
    params.horizontalCount = kCells;
    params.verticalCount = kCells;
    const QString session = watermark.CreateSession();
    watermark.SetSessionData(session, SessionBlock(params));
    QImage canvas(kWidth, kHeight, QImage::Format_ARGB32);
    canvas.fill(Qt::darkGray);
    double own = 0;
    double baseline = 0;
    for (auto _ : state)
    {
        QImage target = canvas;
        // The copy is made before the clock starts, as the tiles' is.
        target.bits();
        auto start = std::chrono::steady_clock::now();
        {
            QPainter painter(&target);
            painter.setFont(params.font);
            painter.setPen(Qt::white);
            painter.setOpacity(0.7);
            for (int i = 0; i < kCells; ++i)
            {
                for (int j = 0; j < kCells; ++j)
                {
                    const QPointF centre((i + 0.5) * kWidth / kCells, (j + 0.5) * kHeight / kCells);
                    painter.save();
                    painter.translate(centre);
                    painter.rotate(-kAngle);
                    painter.drawText(QRectF(-kWidth / 2.0, -kHeight / 2.0, kWidth, kHeight), Qt::AlignCenter,
                                     params.text);
                    painter.restore();
                }
            }
        }
        baseline += Seconds(start);

        BenchImage marked = *g_picture;
        start = std::chrono::steady_clock::now();
        if (!watermark.Apply(session, &marked, marked.GetRect(), QSize()) ||
            BenchPixel(marked, QPoint(kWidth / 6, kHeight / 6)) == BenchPixel(*g_picture, QPoint(kWidth / 6, kHeight / 6)))
            state.SkipWithError("watermark not applied");
        const double time = Seconds(start);
        own += time;
        state.SetIterationTime(time);
    }
    ReportRatio(state, own, baseline);
}

BENCHMARK(BM_SignApply)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WatermarkApply)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    BenchTileStore store;
    VNAdjustmentManager::InitInstance();
    {
        StampImageFilesStage files;

        QTemporaryDir folder;
        QString signPath = folder.filePath(QStringLiteral("sign.png"));
        QImage sign(kSignWidth, kSignHeight, QImage::Format_ARGB32);
        for (int y = 0; y < kSignHeight; ++y)
            for (int x = 0; x < kSignWidth; ++x)
                sign.setPixel(x, y, qRgba(x * 255 / kSignWidth, y * 255 / kSignHeight, 90, (x + y) % 256));
        sign.save(signPath, "PNG");
        BenchImage picture = BenchPhoto(kWidth, kHeight, 3);
        g_picture = &picture;
        g_signPath = &signPath;
        RunBenchmarks(argc, argv);
        g_picture = nullptr;
        g_signPath = nullptr;
        picture = BenchImage();
    }
    VNAdjustmentManager::ReleaseInstance();
    return 0;
}
