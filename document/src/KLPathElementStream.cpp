/*
 * Writes a path element to a QDataStream and reads it back; both operators must keep the same
 * order of fields and the same integer widths.
 */
#include "KLPathElementStream.h"

#include <QtCore/QDataStream>

QDataStream& operator<<(QDataStream& stream, const KLPathElement& element)
{
    stream << element.GetCenterPoint() << element.GetInPoint() << element.GetOutPoint()
           << qint32(element.GetType()) << qint32(element.GetBrokenFlag() ? 1 : 0);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KLPathElement& element)
{
    QPointF center;
    QPointF in;
    QPointF out;
    qint32 type = 0;
    qint32 broken = 0;
    stream >> center >> in >> out >> type >> broken;
    // Data that ends early is caught before element is assigned, so the caller's element keeps its
    // old value, as it does with a bad type.
    if (stream.status() != QDataStream::Ok)
        return stream;
    // A type outside the set is never made into an element.
    if (type < KLPathElement::StartPoint || type > KLPathElement::CurvePoint)
    {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    element = KLPathElement(center, in, out, static_cast<KLPathElement::ElementType>(type), broken != 0);
    return stream;
}
