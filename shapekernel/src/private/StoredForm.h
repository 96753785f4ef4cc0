#pragma once
// The stored forms of the geometry items: little-endian 32-bit integers and IEEE
// 754 doubles at byte positions of the caller's buffer, copied byte by byte (no
// alignment). Callers check the bounds before they read or write.

#include <QtCore/QPointF>
#include <QtCore/QtGlobal>
#include <QtGui/QTransform>

class QGraphicsItem;

namespace StoredForm
{
// Bytes of a position and a transform: two doubles, then nine.
constexpr quint64 PlacementSize = 11 * 8;

// True when a form of length bytes at offset lies within size bytes (64-bit
// sums, so no offset or length wraps around).
bool fits(const void* buffer, quint64 size, quint64 offset, quint64 length);

class Writer
{
public:
    explicit Writer(char* at);
    void putInt(qint32 value);
    void putDouble(double value);
    void putPoint(const QPointF& point);
    // The item's position, then its transform m11 to m33.
    void putPlacement(const QGraphicsItem& item);

private:
    char* m_at;
};

struct Placement
{
    QPointF position;
    QTransform transform;
    void applyTo(QGraphicsItem& item) const;
};

class Reader
{
public:
    explicit Reader(const char* at);
    qint32 readInt();
    double readDouble();
    QPointF readPoint();
    Placement readPlacement();
    // False once a NaN or an infinity was read.
    bool finite() const;

private:
    const char* m_at;
    bool m_finite = true;
};
} // namespace StoredForm
