#include "KLSignWidget.h"

#include "private/KLAdjustmentRecordStream.h"

#include <QtCore/QDataStream>

namespace
{
const char* const SignLogPath = "src/KLSignWidget";

QByteArray SignTag()
{
    return QByteArrayLiteral("VNSign 1.00000");
}
} // namespace

KLSignWidget::Params::Params()
    : alignment(int(Qt::AlignLeft | Qt::AlignTop))
    , margins(QPoint(5, 5), QPoint(5, 5))
    , blendMode(0)
    , opacity(100)
{
}

bool KLSignWidget::Params::Write(QDataStream& stream) const
{
    if (!KLAdjustmentRecordStream::WriteTag(stream, SignTag()))
        return false;
    stream << alignment << margins << fileName << blendMode << opacity;
    return KLAdjustmentRecordStream::IsOk(stream);
}

bool KLSignWidget::Params::Read(QDataStream& stream)
{
    if (!KLAdjustmentRecordStream::ReadTag(stream, SignTag()))
        return false;
    stream >> alignment >> margins >> fileName >> blendMode >> opacity;
    return KLAdjustmentRecordStream::IsOk(stream);
}

QDataStream& operator>>(QDataStream& stream, KLSignWidget::Params& params)
{
    return KLAdjustmentRecordStream::ReadOrDefaults(stream, params, SignLogPath, "Read sign data error.");
}

QDataStream& operator<<(QDataStream& stream, const KLSignWidget::Params& params)
{
    return KLAdjustmentRecordStream::WriteOrLog(stream, params, SignLogPath, "Write sign data error.");
}
