#pragma once
// Helpers that every brush record shares: the stream settings, the raw tag at
// the start of a record part, the device checks with their log lines, and the
// integer part of a double as the brushes take it.

#include <QtCore/QDataStream>

class QIODevice;

namespace BrushRecord
{
// The integer part of the value, saturated to the int range; NaN gives 0, so
// that any value a record carries gives a defined size.
int IntegerPart(double value);

// Whether a tip picture of that size can be drawn: both sides above 0 and at
// most 32767 pixels (the raster painter's coordinate range). A record may
// carry any size or roundness; beyond that the tip is null instead of an
// allocation the data never asked for.
bool Drawable(int width, int height);

// Pins the stream to the format the records were first written with.
void Prepare(QDataStream& stream);

// False, with the log line, for a null or unwritable device.
bool CanWrite(QIODevice* device, const char* logPath);
// False, with the log line, for a null or unreadable device.
bool CanRead(QIODevice* device, const char* logPath);

// Writes the tag's characters raw; false when not all of them were written.
bool WriteTag(QDataStream& stream, const char* tag);
// Reads as many bytes as the tag has; true when they equal it.
bool ReadTag(QDataStream& stream, const char* tag);
} // namespace BrushRecord
