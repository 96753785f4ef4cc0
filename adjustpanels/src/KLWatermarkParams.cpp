#include "KLWatermarkWidget.h"

#include "private/KLAdjustmentRecordStream.h"

#include <QtCore/QDataStream>

namespace
{
const char* const WatermarkLogPath = "src/KLWatermarkWidget";

QByteArray WatermarkTag()
{
    return QByteArrayLiteral("VNWatermark 1.00000");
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
