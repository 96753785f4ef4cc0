/*
 * Gives the hue and saturation record its defaults, its copying and its stream form: a tag, then
 * hue, saturation, lightness and the colorize flag. Write and Read list the fields in the same
 * order, and that order alone ties a stored number to its field. The stream operators add the log
 * path and the message for failures.
 */
#include "KLHueSaturationWidget.h"

#include "private/KLAdjustmentRecordStream.h"

namespace
{
const char* const HueSaturationLogPath = "src/KLHueSaturationWidget";

QByteArray HueSaturationTag()
{
    return QByteArrayLiteral("VNHueSaturation 1.00000");
}
} // namespace

KLHueSaturationWidget::Params::Params()
    : hue(0)
    , saturation(0)
    , lightness(0)
    , colorize(false)
{
}

KLHueSaturationWidget::Params& KLHueSaturationWidget::Params::operator=(const Params& other)
{
    hue = other.hue;
    saturation = other.saturation;
    lightness = other.lightness;
    colorize = other.colorize;
    return *this;
}

bool KLHueSaturationWidget::Params::Write(QDataStream& stream) const
{
    return KLAdjustmentRecordStream::WriteTaggedInts(stream, HueSaturationTag(),
                                                     {hue, saturation, lightness, colorize ? 1 : 0});
}

bool KLHueSaturationWidget::Params::Read(QDataStream& stream)
{
    // The flag is read through an integer. Starting from its present value keeps it as it was if
    // the read never gets to this field.
    qint32 colorizeField = colorize ? 1 : 0;
    const bool read = KLAdjustmentRecordStream::ReadTaggedInts(stream, HueSaturationTag(),
                                                               {&hue, &saturation, &lightness, &colorizeField});
    // Any number but zero means true, so a stored 5 would be written back as 1.
    colorize = colorizeField != 0;
    return read;
}

QDataStream& operator>>(QDataStream& stream, KLHueSaturationWidget::Params& params)
{
    return KLAdjustmentRecordStream::ReadOrDefaults(stream, params, HueSaturationLogPath,
                                                    "Read hue and saturation data error.");
}

QDataStream& operator<<(QDataStream& stream, const KLHueSaturationWidget::Params& params)
{
    return KLAdjustmentRecordStream::WriteOrLog(stream, params, HueSaturationLogPath,
                                                "Write hue and saturation data error.");
}
