#pragma once
// Probe pixels for the tone transformation tests: for every value v 0..255 a
// pixel whose red is v, whose green and blue run through all values in other
// orders and whose alpha varies, so that a mixed-up channel or a touched alpha
// shows.

#include "KLPixelTypes.h"

#include <QtCore/QVector>

#include <functional>

namespace ToneProbes
{
inline QVector<KLRGBA32i> Pixels()
{
    QVector<KLRGBA32i> pixels;
    for (int v = 0; v < 256; ++v)
    {
        KLRGBA32i pixel;
        pixel.r = quint8(v);
        pixel.g = quint8((v * 7 + 3) & 255);
        pixel.b = quint8(255 - v);
        pixel.a = quint8((v * 13) & 255);
        pixels << pixel;
    }
    return pixels;
}

inline QString Describe(const KLRGBA32i& pixel)
{
    return QStringLiteral("(r %1, g %2, b %3, a %4)").arg(pixel.r).arg(pixel.g).arg(pixel.b).arg(pixel.a);
}

// A pixel operation and the per-channel map it is expected to be: expected(c, v)
// for channel c (0 red, 1 green, 2 blue) and value v.
using PixelOperation = std::function<void(KLRGBA32i&)>;
using ChannelMap = std::function<int(int channel, int value)>;

// Applies the operation to every probe and compares red, green and blue with
// the map and alpha with the probe's; gives the first difference, or an empty
// string.
inline QString FirstMismatch(const PixelOperation& operation, const ChannelMap& expected)
{
    for (const KLRGBA32i& probe : Pixels())
    {
        KLRGBA32i pixel = probe;
        operation(pixel);
        KLRGBA32i wanted = probe;
        wanted.r = quint8(expected(0, probe.r));
        wanted.g = quint8(expected(1, probe.g));
        wanted.b = quint8(expected(2, probe.b));
        if (pixel != wanted)
            return QStringLiteral("%1 gave %2, expected %3").arg(Describe(probe), Describe(pixel), Describe(wanted));
    }
    return QString();
}

// The same for two operations that must agree on every probe.
inline QString FirstDifference(const PixelOperation& first, const PixelOperation& second)
{
    for (const KLRGBA32i& probe : Pixels())
    {
        KLRGBA32i a = probe;
        KLRGBA32i b = probe;
        first(a);
        second(b);
        if (a != b)
            return QStringLiteral("%1 gave %2 and %3").arg(Describe(probe), Describe(a), Describe(b));
    }
    return QString();
}
} // namespace ToneProbes

Q_DECLARE_METATYPE(ToneProbes::PixelOperation)
Q_DECLARE_METATYPE(ToneProbes::ChannelMap)
