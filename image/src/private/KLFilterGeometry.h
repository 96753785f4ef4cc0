#pragma once
// Bounds on the sizes, shifts and offsets that the filters read from stored
// records, and the rectangle arithmetic done with them. A radius or size of
// INT_MAX would overflow the rectangles grown by it and ask for gigabytes of
// kernel weights or line buffers; a negative one would read before them. The
// settings widgets stay far inside these bounds, so within them nothing
// changes.

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <algorithm>
#include <climits>

namespace KLFilterGeometry
{
// Largest radius, size, feather or shift that a filter works with.
constexpr int MaxExtent = 10000;
// Coordinates beyond this lie off every image the tile grid can hold (a
// million tiles of 128 pixels) yet leave room to grow without overflow.
constexpr qint64 MaxCoordinate = qint64(1) << 29;

// A size or radius in 0 .. MaxExtent.
inline int Extent(int value) { return std::clamp(value, 0, MaxExtent); }
// A shift in -MaxExtent .. MaxExtent.
inline int Shift(int value) { return std::clamp(value, -MaxExtent, MaxExtent); }
// A percentage in 0 .. 100.
inline int Percent(int value) { return std::clamp(value, 0, 100); }
// A percentage as an opacity of 0 .. 256 (amount x 256 / 100).
inline unsigned Opacity(int percent) { return unsigned(Percent(percent) * 256 / 100); }

inline int Coordinate(qint64 value) { return int(std::clamp(value, -MaxCoordinate, MaxCoordinate)); }

// rect moved by offset, grown by margin on every side; computed in 64 bits
// and kept within +-MaxCoordinate, so that a rectangle far off the image
// stays off it.
inline QRect Placed(const QRect& rect, const QPoint& offset, int margin = 0)
{
    return QRect(QPoint(Coordinate(qint64(rect.left()) + offset.x() - margin),
                        Coordinate(qint64(rect.top()) + offset.y() - margin)),
                 QPoint(Coordinate(qint64(rect.right()) + offset.x() + margin),
                        Coordinate(qint64(rect.bottom()) + offset.y() + margin)));
}
} // namespace KLFilterGeometry
