/*
 * Gives the curves record its defaults, its copying and its binary form. The form is a tag, the
 * channel as qint32, then for each curve a quint32 count followed by its points. Write and Read go
 * through the fields in the same order, so a change to one needs the same change in the other.
 * Read doesn't check the range of the channel or the points; CurvesInRange in the widget does
 * that.
 */
#include "KLCurvesWidget.h"

#include "private/KLAdjustmentRecordStream.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

namespace
{
const char* const CurvesLogPath = "src/KLCurvesWidget";
// A point in the stream: qint32 x and qint32 y.
constexpr qint64 CurvesPointBytes = 8;

QByteArray CurvesTag()
{
    return QByteArrayLiteral("VNCurves 1.00000");
}

QVector<QPoint> CurvesDiagonal()
{
    return QVector<QPoint>{QPoint(0, 0), QPoint(255, 255)};
}

// A count of points is refused when the rest of the stream cannot hold them,
// before a curve is sized to it.
bool CurvesCountFits(QDataStream& stream, quint32 count)
{
    const QIODevice* device = stream.device();
    // With 20 bytes left, 20 / 8 gives 2, so a count of 2 passes and 3 is refused. No device means
    // 0 bytes, and then just an empty curve passes.
    const qint64 left = device ? device->bytesAvailable() : 0;
    return qint64(count) <= left / CurvesPointBytes;
}
} // namespace

KLCurvesWidget::Params::Params()
    : channel(0)
{
    for (QVector<QPoint>& curve : curves)
        curve = CurvesDiagonal();
}

KLCurvesWidget::Params::Params(const Params& other)
    : channel(other.channel)
{
    for (int c = 0; c < 4; ++c)
        curves[c] = other.curves[c];
}

KLCurvesWidget::Params& KLCurvesWidget::Params::operator=(const Params& other)
{
    channel = other.channel;
    for (int c = 0; c < 4; ++c)
        curves[c] = other.curves[c];
    return *this;
}

KLCurvesWidget::Params::~Params() = default;

bool KLCurvesWidget::Params::Write(QDataStream& stream) const
{
    if (!KLAdjustmentRecordStream::WriteTag(stream, CurvesTag()))
        return false;
    stream << qint32(channel);
    for (const QVector<QPoint>& curve : curves)
    {
        stream << quint32(curve.size());
        for (const QPoint& point : curve)
            stream << qint32(point.x()) << qint32(point.y());
    }
    return KLAdjustmentRecordStream::IsOk(stream);
}

// After a failure past the tag the record is left partly filled: the channel and the curves read
// so far already hold new values.
bool KLCurvesWidget::Params::Read(QDataStream& stream)
{
    if (!KLAdjustmentRecordStream::ReadTag(stream, CurvesTag()))
        return false;
    qint32 value = 0;
    stream >> value;
    channel = value;
    for (QVector<QPoint>& curve : curves)
    {
        curve.clear();
        quint32 count = 0;
        stream >> count;
        if (!KLAdjustmentRecordStream::IsOk(stream))
            return false;
        if (!CurvesCountFits(stream, count))
        {
            // No read has failed at this point, so the status is set by hand for those who look at
            // the stream alone.
            stream.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        curve.resize(int(count));
        for (QPoint& point : curve)
        {
            qint32 x = 0;
            qint32 y = 0;
            stream >> x >> y;
            point = QPoint(x, y);
        }
    }
    // The points are read without a check of their own; a short read in the last curve shows up
    // here.
    return KLAdjustmentRecordStream::IsOk(stream);
}

QDataStream& operator>>(QDataStream& stream, KLCurvesWidget::Params& params)
{
    return KLAdjustmentRecordStream::ReadOrDefaults(stream, params, CurvesLogPath, "Read curves data error.");
}

QDataStream& operator<<(QDataStream& stream, const KLCurvesWidget::Params& params)
{
    return KLAdjustmentRecordStream::WriteOrLog(stream, params, CurvesLogPath, "Write curves data error.");
}
