#include "KLWatermarkWidget.h"

#include "KLCanvasLimits.h"
#include "private/KLAdjustmentRecordStream.h"

#include <QtCore/QDataStream>

namespace
{
const char* const WatermarkLogPath = "src/KLWatermarkWidget";

QByteArray WatermarkTag()
{
    return QByteArrayLiteral("VNWatermark 1.00000");
}

// A font's size as a font dialog gives it: unset (-1) or positive, and no
// larger than a picture's side. Beyond that the text cannot be drawn (a
// stored pixel size of INT_MIN makes the glyph cache ask for petabytes).
bool WatermarkFontSized(const QFont& font)
{
    constexpr double Largest = KLCanvasLimits::MaxSide;
    const double points = font.pointSizeF();
    const int pixels = font.pixelSize();
    return (points == -1.0 || (points > 0.0 && points <= Largest)) &&
           (pixels == -1 || (pixels > 0 && pixels <= int(Largest)));
}
} // namespace

KLWatermarkWidget::Params::Params()
    : angle(0)
    , margins(QPoint(5, 5), QPoint(5, 5))
    , text(KLWatermarkWidget::tr("Watermark"))
    , color(Qt::white)
    , blendMode(0)
    , opacity(100)
    , horizontalCount(1)
    , verticalCount(1)
{
}

bool KLWatermarkWidget::Params::Write(QDataStream& stream) const
{
    if (!KLAdjustmentRecordStream::WriteTag(stream, WatermarkTag()))
        return false;
    stream << angle << margins << text << font << color << blendMode << opacity << horizontalCount << verticalCount;
    return KLAdjustmentRecordStream::IsOk(stream);
}

bool KLWatermarkWidget::Params::Read(QDataStream& stream)
{
    if (!KLAdjustmentRecordStream::ReadTag(stream, WatermarkTag()))
        return false;
    stream >> angle >> margins >> text >> font >> color >> blendMode >> opacity >> horizontalCount >> verticalCount;
    if (KLAdjustmentRecordStream::IsOk(stream) && !WatermarkFontSized(font))
        stream.setStatus(QDataStream::ReadCorruptData);
    return KLAdjustmentRecordStream::IsOk(stream);
}

QDataStream& operator>>(QDataStream& stream, KLWatermarkWidget::Params& params)
{
    return KLAdjustmentRecordStream::ReadOrDefaults(stream, params, WatermarkLogPath, "Read watermark data error.");
}

QDataStream& operator<<(QDataStream& stream, const KLWatermarkWidget::Params& params)
{
    return KLAdjustmentRecordStream::WriteOrLog(stream, params, WatermarkLogPath, "Write watermark data error.");
}
