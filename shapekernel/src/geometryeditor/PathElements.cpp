/*
 * Range-checked tests on path elements, built on is(), which is false outside the path; at()
 * checks nothing.
 */
#include "PathElements.h"

bool PathElements::is(const QPainterPath& path, int i, QPainterPath::ElementType type)
{
    return i >= 0 && i < path.elementCount() && path.elementAt(i).type == type;
}

bool PathElements::cubicStartsAt(const QPainterPath& path, int i)
{
    return is(path, i, QPainterPath::CurveToElement) && is(path, i + 1, QPainterPath::CurveToDataElement)
           && is(path, i + 2, QPainterPath::CurveToDataElement);
}

bool PathElements::isControlPoint(const QPainterPath& path, int i)
{
    // For a cubic at elements 1 to 3, 1 and 2 match; 3 does not, since no data element follows it.
    return is(path, i, QPainterPath::CurveToElement)
           || (is(path, i, QPainterPath::CurveToDataElement) && is(path, i + 1, QPainterPath::CurveToDataElement));
}

QPointF PathElements::at(const QPainterPath& path, int i)
{
    return path.elementAt(i);
}
