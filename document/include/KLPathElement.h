#pragma once
// One node of a vector path: the anchor, its two Bezier handles, its kind and
// a flag kept for the path editors. A path is a list of subpaths, each a node
// list with the int operation that combines it with the shape so far.

#include "document_export.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointF>

class QPainterPath;
class QTransform;

class DOCUMENT_EXPORT KLPathElement
{
public:
    enum ElementType
    {
        StartPoint = 0,
        LinePoint = 1,
        CurveStartPoint = 2,
        CurvePoint = 3
    };

    KLPathElement() = default;
    KLPathElement(const QPointF& center, const QPointF& in, const QPointF& out, ElementType type, bool broken);
    KLPathElement(const QPointF& point, ElementType type);

    QPointF GetCenterPoint() const { return m_center; }
    void SetCenterPoint(const QPointF& point) { m_center = point; }
    QPointF GetInPoint() const { return m_in; }
    void SetInPoint(const QPointF& point) { m_in = point; }
    QPointF GetOutPoint() const { return m_out; }
    void SetOutPoint(const QPointF& point) { m_out = point; }
    ElementType GetType() const { return m_type; }
    void SetType(ElementType type) { m_type = type; }
    bool GetBrokenFlag() const { return m_broken; }
    void SetBrokenFlag(bool broken) { m_broken = broken; }

    // Moves the anchor to point; the handles keep their offsets from it.
    void MoveTo(const QPointF& point);
    void Translate(const QPointF& delta);
    void Transfrom(const QTransform& transform);

    // Points equal within 1e-12 per coordinate and the same type; the broken
    // flag takes no part.
    bool operator==(const KLPathElement& other) const;
    bool operator!=(const KLPathElement& other) const { return !(*this == other); }

private:
    QPointF m_center;
    QPointF m_in;
    QPointF m_out;
    ElementType m_type = StartPoint;
    bool m_broken = false;
};

using KLPathNodes = QList<KLPathElement>;
// A path: its subpaths in order, each with its combining operation.
using KLPath = QList<QPair<KLPathNodes, int>>;

DOCUMENT_EXPORT QPainterPath ConvertFrom(const KLPathNodes& nodes);
DOCUMENT_EXPORT KLPathNodes ConvertTo(const QPainterPath& path);
DOCUMENT_EXPORT void TransformPath(KLPathNodes& nodes, const QTransform& transform);
// The point of the list's segments nearest to point; segment (the index of the
// segment's first node, -1 when there is none) and t (the curve parameter on
// it) may be null.
DOCUMENT_EXPORT QPointF NearestPoint(const QPointF& point, const KLPathNodes& nodes, int* segment, double* t);
// Splits the segment nearest to point there; the new node's index, or -1 when
// nothing was inserted.
DOCUMENT_EXPORT int InsertPoint(const QPointF& point, KLPathNodes& nodes);
