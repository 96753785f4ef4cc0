#include "GradientStop.h"

#include "VNApplication.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

namespace
{
// Bytes of a colour in the stream: the colour model, then alpha, three components
// and a pad, 16 bits each.
constexpr int GradientColorBytes = 11;
// Bytes of one stop in the stream: position, colour, three flags.
constexpr qint64 GradientStopBytes = 8 + GradientColorBytes + 3;
} // namespace

GradientStop::GradientStop(double position, const QColor& color, bool useBackground, bool useForeground,
                           bool useBlack)
    : position(position)
    , color(color)
    , useBackground(useBackground)
    , useForeground(useForeground)
    , useBlack(useBlack)
{
}

QColor GradientStop::EffectiveColor() const
{
    if (useBackground)
        return VNApplication::GetBackground();
    if (useForeground)
        return VNApplication::GetForeground();
    if (useBlack)
        return QColor(Qt::black);
    return color;
}

bool GradientStop::operator==(const GradientStop& other) const
{
    return position == other.position && color == other.color && useBackground == other.useBackground &&
           useForeground == other.useForeground && useBlack == other.useBlack;
}

Gradient DefaultGradient()
{
    const QColor white(255, 255, 255, 255);
    return Gradient{GradientStop(0.0, white), GradientStop(1.0, white)};
}

QDataStream& operator<<(QDataStream& stream, const GradientStop& stop)
{
    // An extended-RGB colour (the only one equal to its own extended form)
    // goes out as plain RGB, whose 16-bit components the file holds.
    const bool extended = stop.color.isValid() && stop.color == stop.color.toExtendedRgb();
    stream << stop.position << (extended ? stop.color.toRgb() : stop.color) << stop.useBackground
           << stop.useForeground << stop.useBlack;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, GradientStop& stop)
{
    stream >> stop.position;
    // The colour's model byte is checked before QColor reads it: QColor keeps
    // an unknown model as an enumerator value it does not have.
    char colour[GradientColorBytes];
    if (stream.readRawData(colour, GradientColorBytes) != GradientColorBytes)
        return stream;
    const int model = int(qint8(colour[0]));
    if (model < int(QColor::Invalid) || model > int(QColor::Hsl))
    {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    QDataStream colourStream(QByteArray::fromRawData(colour, GradientColorBytes));
    colourStream >> stop.color;
    stream >> stop.useBackground >> stop.useForeground >> stop.useBlack;
    // Written the negated way so that a NaN position fails too.
    if (stream.status() == QDataStream::Ok && !(stop.position >= 0.0 && stop.position <= 1.0))
        stream.setStatus(QDataStream::ReadCorruptData);
    return stream;
}

void WriteGradient(QDataStream& stream, const Gradient& gradient)
{
    stream << quint32(gradient.size());
    for (const GradientStop& stop : gradient)
        stream << stop;
}

Gradient ReadGradient(QDataStream& stream)
{
    Gradient gradient;
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return gradient;
    const QIODevice* device = stream.device();
    const qint64 left = device ? device->bytesAvailable() : 0;
    if (qint64(count) > left / GradientStopBytes)
    {
        stream.setStatus(QDataStream::ReadCorruptData);
        return gradient;
    }
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i)
    {
        GradientStop stop;
        stream >> stop;
        gradient.append(stop);
    }
    return gradient;
}
