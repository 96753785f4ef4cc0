#pragma once
// Point equality shared by the path creator and editor: both coordinates
// within 1e-12.

#include <QtCore/QPointF>

#include <cmath>

inline bool PathPointsEqual(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}
