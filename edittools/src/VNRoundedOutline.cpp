#include "VNRoundedOutline.h"

#include <QtCore/QLineF>
#include <QtGui/QVector2D>

#include <algorithm>
#include <cmath>

namespace
{
// The unit vector from one point towards another in single precision, as the
// arc fitting expects; a zero vector stays zero.
QPointF OutlineUnit(const QPointF& from, const QPointF& to)
{
    return QVector2D(to - from).normalized().toPointF();
}

// Where the lines p + s·d and q + t·e meet; false when they are parallel
// (the determinant exactly 0).
bool OutlineMeet(const QPointF& p, const QPointF& d, const QPointF& q, const QPointF& e, QPointF& meeting)
{
    const double det = d.x() * e.y() - d.y() * e.x();
    if (det == 0.0)
        return false;
    const QPointF w = q - p;
    const double s = (w.x() * e.y() - w.y() * e.x()) / det;
    meeting = p + s * d;
    return true;
}

// The foot of the perpendicular from p onto the line through b along d.
QPointF OutlineFoot(const QPointF& p, const QPointF& b, const QPointF& d)
{
    const double length = QPointF::dotProduct(d, d);
    return length == 0.0 ? b : b + QPointF::dotProduct(p - b, d) / length * d;
}

bool OutlineInBox(const QPointF& p, const QPointF& e1, const QPointF& e2)
{
    return p.x() >= std::min(e1.x(), e2.x()) && p.x() <= std::max(e1.x(), e2.x()) &&
           p.y() >= std::min(e1.y(), e2.y()) && p.y() <= std::max(e1.y(), e2.y());
}

double OutlineDistance(const QPointF& p, const QPointF& q)
{
    return QLineF(p, q).length();
}

// A smaller radius for a corner whose arc reaches too far along an edge.
double OutlineLowerRadius(const QPointF& a, const QPointF& b, const QPointF& c, double radius)
{
    double lowered = LimitCornerRadius(a, b, c, radius);
    if (lowered == radius)
        lowered = std::max(radius - 1.0, 0.0);
    return lowered;
}

// Fits the arc, lowering the radius one unit at a time; false when even a
// radius of 0 does not fit.
bool OutlineFitLowering(const QPointF& a, const QPointF& b, const QPointF& c, QPointF& centre, QPointF& t1,
                        QPointF& t2, double& start, double& sweep, double& radius)
{
    while (!FitCornerArc(a, b, c, centre, t1, t2, start, sweep, radius))
    {
        if (radius <= 0.0)
            return false;
        radius = std::max(radius - 1.0, 0.0);
    }
    return true;
}
} // namespace

double LimitCornerRadius(const QPointF& a, const QPointF& b, const QPointF& c, double radius)
{
    double theta = QLineF(b, a).angleTo(QLineF(b, c));
    if (theta > 180.0)
        theta = std::fabs(theta - 360.0);
    if (theta > 90.0)
        return radius;
    const double s = std::sin(theta * M_PI / 180.0);
    return std::min(radius, std::min(OutlineDistance(b, c) * s * 0.5, OutlineDistance(b, a) * s * 0.5));
}

bool FitCornerArc(const QPointF& a, const QPointF& b, const QPointF& c, QPointF& centre, QPointF& t1, QPointF& t2,
                  double& start, double& sweep, double radius)
{
    const QPointF u1 = OutlineUnit(b, a);
    const QPointF u2 = OutlineUnit(b, c);
    const QPointF p1 = b + radius * u1;
    const QPointF p2 = b + radius * u2;
    const QPointF edge1 = a - b;
    const QPointF edge2 = c - b;

    // The normals at P1 and P2 point inwards, towards where they meet.
    QPointF q;
    if (!OutlineMeet(p1, QPointF(-edge1.y(), edge1.x()), p2, QPointF(-edge2.y(), edge2.x()), q))
        return false;
    const QPointF w1 = OutlineUnit(p1, q);
    const QPointF w2 = OutlineUnit(p2, q);

    // The two edges moved inwards by the radius meet at the centre.
    QPointF middle;
    if (!OutlineMeet(p1 + radius * w1, edge1, p2 + radius * w2, edge2, middle))
        return false;
    centre = middle;
    t1 = OutlineFoot(centre, b, edge1);
    t2 = OutlineFoot(centre, b, edge2);
    if (!OutlineInBox(t1, a, b) || !OutlineInBox(t2, b, c))
        return false;

    const QLineF axis(centre, centre + QPointF(1.0, 0.0));
    start = axis.angleTo(QLineF(centre, t1));
    const double end = axis.angleTo(QLineF(centre, t2));
    sweep = end - start;
    if (sweep > 180.0)
        sweep -= 360.0;
    else if (sweep < -180.0)
        sweep += 360.0;
    return true;
}

QPainterPath MakeRoundedOutline(const QList<QPointF>& points, double radius)
{
    const int n = points.size();
    if (n == 0)
        return QPainterPath();

    QPainterPath outline;
    QPointF previousT2 = points.first();
    QPointF firstT1;
    for (int k = 0; k < n; ++k)
    {
        QPointF a = points.at(k);
        const QPointF b = points.at((k + 1) % n);
        QPointF c = points.at((k + 2) % n);
        QPointF centre, t1, t2;
        double start = 0.0, sweep = 0.0;
        double r = LimitCornerRadius(a, b, c, radius);
        if (!OutlineFitLowering(a, b, c, centre, t1, t2, start, sweep, r))
            return QPainterPath();
        if (k == 0)
            firstT1 = t1;

        if (k < n - 1)
        {
            while (OutlineDistance(b, t1) > OutlineDistance(b, previousT2) && r != 0.0)
            {
                a = t1;
                r = OutlineLowerRadius(a, b, c, r);
                // What this refit writes is used even when its test fails.
                FitCornerArc(a, b, c, centre, t1, t2, start, sweep, r);
            }
        }
        else
        {
            for (;;)
            {
                const bool pastPrevious = OutlineDistance(b, t1) > OutlineDistance(b, previousT2);
                const bool pastFirst = OutlineDistance(b, t2) > OutlineDistance(b, firstT1);
                if (!(pastPrevious || pastFirst) || r == 0.0)
                    break;
                if (pastPrevious)
                    a = t1;
                if (pastFirst)
                    c = t2;
                r = OutlineLowerRadius(a, b, c, r);
                if (!OutlineFitLowering(a, b, c, centre, t1, t2, start, sweep, r))
                    return QPainterPath();
            }
        }

        const QRectF square(centre.x() - r, centre.y() - r, 2.0 * r, 2.0 * r);
        QPainterPath arc;
        arc.arcMoveTo(square, start);
        arc.arcTo(square, start, sweep);
        outline.connectPath(arc);
        previousT2 = t2;
    }
    return outline;
}
