/*
 * Stores and loads the colour replacement settings as a tagged binary record. The stream operators
 * wrap Write and Read and pass on a log path and message for errors.
 */
#include "KLReplaceColorWidget.h"

#include "private/KLAdjustmentRecordStream.h"

#include <QtCore/QDataStream>

namespace
{
const char* const ReplaceColorLogPath = "src/KLReplaceColorWidget";

QByteArray ReplaceColorTag()
{
    return QByteArrayLiteral("VNReplaceColor 1.00000");
}
} // namespace

KLReplaceColorWidget::Params::Params()
    : tolerance(0)
    , position(LeftTop)
    , color(255, 255, 255, 255)
    , opacity(100)
{
}

bool KLReplaceColorWidget::Params::Write(QDataStream& stream) const
{
    if (!KLAdjustmentRecordStream::WriteTag(stream, ReplaceColorTag()))
        return false;
    // Fields carry no names in the stream, so Read must take them in this same order and with the
    // same types.
    stream << tolerance << position << color << opacity;
    return KLAdjustmentRecordStream::IsOk(stream);
}

bool KLReplaceColorWidget::Params::Read(QDataStream& stream)
{
    // A failed tag check returns before any field is changed; a failure further on can leave some
    // already overwritten.
    if (!KLAdjustmentRecordStream::ReadTag(stream, ReplaceColorTag()))
        return false;
    stream >> tolerance >> position >> color >> opacity;
    return KLAdjustmentRecordStream::IsOk(stream);
}

QDataStream& operator>>(QDataStream& stream, KLReplaceColorWidget::Params& params)
{
    return KLAdjustmentRecordStream::ReadOrDefaults(stream, params, ReplaceColorLogPath, "Read replace color data error.");
}

QDataStream& operator<<(QDataStream& stream, const KLReplaceColorWidget::Params& params)
{
    return KLAdjustmentRecordStream::WriteOrLog(stream, params, ReplaceColorLogPath, "Write replace color data error.");
}
