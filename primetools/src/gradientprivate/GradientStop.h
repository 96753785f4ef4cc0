#pragma once
// One stop of a gradient preset and a gradient as a list of stops, with the
// stream form the preset file "gradient.dat" is made of: 22 bytes a stop,
// a 32-bit stop count before the stops of a gradient, all big-endian.

#include <QtCore/QVector>
#include <QtGui/QColor>

class QDataStream;

struct GradientStop
{
    // Where the stop lies along the gradient, 0.0 to 1.0.
    double position = 0.0;
    // The stop's own colour; the file keeps it also while a flag is set.
    QColor color;
    // The stop shows the application's background colour.
    bool useBackground = false;
    // The stop shows the application's foreground colour.
    bool useForeground = false;
    // The stop shows opaque black.
    bool useBlack = false;

    GradientStop() = default;
    GradientStop(double position, const QColor& color, bool useBackground = false, bool useForeground = false,
                 bool useBlack = false);

    // What the stop shows: the first set flag in field order decides, so a
    // flagged stop follows later changes of the application's colours.
    QColor EffectiveColor() const;

    bool operator==(const GradientStop& other) const;
    bool operator!=(const GradientStop& other) const { return !(*this == other); }
};

// The other name of the stop in the editor's code.
using GradientStopPoint = GradientStop;
using Gradient = QVector<GradientStop>;

// Two opaque white stops at 0 and 1 without flags: a new gradient.
Gradient DefaultGradient();

// The stop's 22 bytes. An extended-RGB colour goes out as plain RGB, since
// the file knows the colour models 0 to 4 only.
QDataStream& operator<<(QDataStream& stream, const GradientStop& stop);
// Reads 22 bytes; a colour model outside 0 to 4 or a position outside 0 to 1
// (a NaN too) leaves the stream in the ReadCorruptData state.
QDataStream& operator>>(QDataStream& stream, GradientStop& stop);

// The stop count as an unsigned 32-bit number, then the stops.
void WriteGradient(QDataStream& stream, const Gradient& gradient);
// Reads one gradient; a count the bytes left cannot hold marks the stream
// corrupt before anything is allocated. The stream's status tells whether
// the gradient was read whole.
Gradient ReadGradient(QDataStream& stream);
