#include "KLPathElement.h"

KLPathElement::KLPathElement(const QPointF& center, const QPointF& in, const QPointF& out, ElementType type,
                             bool broken)
    : m_center(center)
    , m_in(in)
    , m_out(out)
    , m_type(type)
    , m_broken(broken)
{
}

KLPathElement::KLPathElement(const QPointF& point, ElementType type)
    : m_center(point)
    , m_in(point)
    , m_out(point)
    , m_type(type)
{
}
