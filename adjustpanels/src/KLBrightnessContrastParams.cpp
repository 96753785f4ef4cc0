/*
 * Saves the brightness and contrast pair to a QDataStream and loads it back. Write and Read give
 * the shared record helpers the same tag and the same order, brightness first, so the two must
 * change together. The stream operators pass the whole record to the helpers with a log path and
 * an error text.
 */
#include "KLBrightnessContrastWidget.h"

#include "private/KLAdjustmentRecordStream.h"

#include <QtCore/QDataStream>

namespace
{
const char* const BrightnessContrastLogPath = "src/KLBrightnessContrastWidget";

QByteArray BrightnessContrastTag()
{
    // Writing and reading share this text, so editing it changes both sides at once and no longer
    // matches records stored under the earlier tag.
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
    return KLAdjustmentRecordStream::WriteTaggedInts(stream, BrightnessContrastTag(), {brightness, contrast});
}

bool KLBrightnessContrastWidget::Params::Read(QDataStream& stream)
{
    return KLAdjustmentRecordStream::ReadTaggedInts(stream, BrightnessContrastTag(), {&brightness, &contrast});
}

QDataStream& operator>>(QDataStream& stream, KLBrightnessContrastWidget::Params& params)
{
    return KLAdjustmentRecordStream::ReadOrDefaults(stream, params, BrightnessContrastLogPath,
                                                    "Read brightness and contrast data error.");
}

QDataStream& operator<<(QDataStream& stream, const KLBrightnessContrastWidget::Params& params)
{
    return KLAdjustmentRecordStream::WriteOrLog(stream, params, BrightnessContrastLogPath,
                                                "Write brightness and contrast data error.");
}
