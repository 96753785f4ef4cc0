/*
 * Writes and reads items as little-endian bytes, independent of the host's byte order. Writer and
 * Reader advance a bare pointer without checking bounds, so callers must first ask fits for the
 * whole length. Reader remembers any non-finite double, to be queried through finite() after
 * reading.
 */
#include "StoredForm.h"

#include <QtCore/QtEndian>
#include <QtWidgets/QGraphicsItem>

#include <cmath>
#include <cstring>

bool StoredForm::fits(const void* buffer, quint64 size, quint64 offset, quint64 length)
{
    // Testing the offset first keeps size - offset from wrapping. With size 100, offset 90 and
    // length 20, 10 bytes remain and the answer is false.
    return buffer && offset <= size && length <= size - offset;
}

StoredForm::Writer::Writer(char* at) : m_at(at) {}

void StoredForm::Writer::putInt(qint32 value)
{
    const qint32 stored = qToLittleEndian(value);
    std::memcpy(m_at, &stored, sizeof stored);
    m_at += sizeof stored;
}

void StoredForm::Writer::putDouble(double value)
{
    quint64 bits;
    // Copying the bits avoids aliasing and alignment trouble.
    std::memcpy(&bits, &value, sizeof bits);
    bits = qToLittleEndian(bits);
    std::memcpy(m_at, &bits, sizeof bits);
    m_at += sizeof bits;
}

void StoredForm::Writer::putPoint(const QPointF& point)
{
    putDouble(point.x());
    putDouble(point.y());
}

void StoredForm::Writer::putPlacement(const QGraphicsItem& item)
{
    const QTransform t = item.transform();
    putPoint(item.pos());
    // The row order must match setMatrix in readPlacement.
    for (double value : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
        putDouble(value);
}

void StoredForm::Placement::applyTo(QGraphicsItem& item) const
{
    item.setPos(position);
    item.setTransform(transform);
}

StoredForm::Reader::Reader(const char* at) : m_at(at) {}

qint32 StoredForm::Reader::readInt()
{
    qint32 stored;
    std::memcpy(&stored, m_at, sizeof stored);
    m_at += sizeof stored;
    return qFromLittleEndian(stored);
}

double StoredForm::Reader::readDouble()
{
    quint64 bits;
    std::memcpy(&bits, m_at, sizeof bits);
    m_at += sizeof bits;
    bits = qFromLittleEndian(bits);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value))
        m_finite = false;
    return value;
}

QPointF StoredForm::Reader::readPoint()
{
    // Read in its own statement, because the evaluation order of constructor arguments is
    // unspecified.
    const double x = readDouble();
    return QPointF(x, readDouble());
}

StoredForm::Placement StoredForm::Reader::readPlacement()
{
    Placement placement;
    placement.position = readPoint();
    double m[9];
    for (double& value : m)
        value = readDouble();
    placement.transform.setMatrix(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    return placement;
}

bool StoredForm::Reader::finite() const
{
    return m_finite;
}
