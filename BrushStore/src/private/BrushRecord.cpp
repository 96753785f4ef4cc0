/*
 * Does the checks and conversions around a brush record. A writer or reader tests the device
 * first, then prepares the stream, then handles the tag, and only after that the fields. Failures
 * come back as false, and the device checks also log the reason.
 */
#include "BrushRecord.h"

#include "KLLog.h"

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>

#include <climits>
#include <cmath>
#include <cstring>

namespace BrushRecord
{
int IntegerPart(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // Casting a double outside the int range is undefined, so 3e9 stops here as INT_MAX; 12.9 goes
    // on and gives 12, -12.9 gives -12.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

bool Drawable(int width, int height)
{
    constexpr int TipSideLimit = 32767;
    return width > 0 && height > 0 && width <= TipSideLimit && height <= TipSideLimit;
}

void Prepare(QDataStream& stream)
{
    // The version governs how types such as QString are encoded, so writer and reader must both
    // call this before the first field.
    stream.setVersion(QDataStream::Qt_5_5);
    stream.setByteOrder(QDataStream::BigEndian);
}

bool CanWrite(QIODevice* device, const char* logPath)
{
    if (!device)
    {
        KL_LOG_ERROR(logPath, QStringLiteral("Can't serialize to null device."));
        return false;
    }
    if (!device->isWritable())
    {
        KL_LOG_ERROR(logPath, QStringLiteral("IO Device not provide write functionality."));
        return false;
    }
    return true;
}

bool CanRead(QIODevice* device, const char* logPath)
{
    if (!device)
    {
        KL_LOG_ERROR(logPath, QStringLiteral("Can't deserialize to null device."));
        return false;
    }
    if (!device->isReadable())
    {
        KL_LOG_ERROR(logPath, QStringLiteral("IO Device not provide read functionality."));
        return false;
    }
    return true;
}

bool WriteTag(QDataStream& stream, const char* tag)
{
    const int length = static_cast<int>(std::strlen(tag));
    // No length or end mark is written, so the reader has to know the tag it expects.
    return stream.writeRawData(tag, length) == length;
}

bool ReadTag(QDataStream& stream, const char* tag)
{
    const int length = static_cast<int>(std::strlen(tag));
    QByteArray bytes(length, '\0');
    // The bytes stay consumed on a mismatch; the device is not moved back.
    return stream.readRawData(bytes.data(), length) == length && bytes == QByteArray(tag, length);
}
} // namespace BrushRecord
