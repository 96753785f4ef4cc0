#include "KLBrightnessContrastWidget.h"

#include "KLLog.h"
#include "private/KLAdjustmentRecordStream.h"

#include <QtCore/QDataStream>

namespace
{
const char* const BrightnessContrastLogPath = "src/KLBrightnessContrastWidget";

QByteArray BrightnessContrastTag()
{
    return QByteArrayLiteral("VNBrightnessContrast 1.00000");
}
} // namespace

KLBrightnessContrastWidget::Params::Params()
    : brightness(0)
    , contrast(0)
{
}

KLBrightnessContrastWidget::Params& KLBrightnessContrastWidget::Params::operator=(const Params& other)
{
    brightness = other.brightness;
    contrast = other.contrast;
    return *this;
}

bool KLBrightnessContrastWidget::Params::Write(QDataStream& stream) const
{
    if (!KLAdjustmentRecordStream::WriteTag(stream, BrightnessContrastTag()))
        return false;
    stream << brightness << contrast;
    return KLAdjustmentRecordStream::IsOk(stream);
}

bool KLBrightnessContrastWidget::Params::Read(QDataStream& stream)
{
    if (!KLAdjustmentRecordStream::ReadTag(stream, BrightnessContrastTag()))
        return false;
    stream >> brightness >> contrast;
    return KLAdjustmentRecordStream::IsOk(stream);
}

QDataStream& operator>>(QDataStream& stream, KLBrightnessContrastWidget::Params& params)
{
    if (!params.Read(stream))
    {
        KL_LOG_ERROR(BrightnessContrastLogPath, QStringLiteral("Read brightness and contrast data error."));
        params = KLBrightnessContrastWidget::Params();
    }
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const KLBrightnessContrastWidget::Params& params)
{
    if (!params.Write(stream))
        KL_LOG_ERROR(BrightnessContrastLogPath, QStringLiteral("Write brightness and contrast data error."));
    return stream;
}
