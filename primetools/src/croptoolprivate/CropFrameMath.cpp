/*
 * Does the geometry behind the crop frame. Its free functions keep no state; HandleDrag works on
 * its own fields, which the caller fills before Apply. A drag is solved in reference coordinates:
 * Apply builds the transform from the reference quad to the corners at the press, maps the mouse
 * back through it, edits the quad there, and maps the changed corners forward again. That way a
 * rotated frame is resized along its own sides. Node lists must hold eight points and quads four;
 * other sizes give an empty or unchanged result, or an error outcome.
 */
#include "CropFrameMath.h"

#include <QtCore/QLineF>
#include <QtGui/QVector2D>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kCropSameCorner = 1e-12;

// Zero counts as positive, so a target level with the anchor still gets a side to grow to instead
// of a factor of 0.
double CropSign(double v)
{
    return v >= 0 ? 1.0 : -1.0;
}

bool CropSamePoint(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < kCropSameCorner && std::abs(a.y() - b.y()) < kCropSameCorner;
}

// The neighbours of corner k of a quad follow the corner q: the corner after
// it takes q's x (corners 1 and 3) or y (corners 0 and 2), the one before it
// the other coordinate.
void CropFollowCorner(QPolygonF& quad, int k, const QPointF& q)
{
    // Adding 3 modulo 4 steps back by one without going negative: for corner 0 the previous one is
    // 3.
    QPointF& next = quad[(k + 1) % 4];
    QPointF& previous = quad[(k + 3) % 4];
    if (k == 1 || k == 3)
    {
        next.setX(q.x());
        previous.setY(q.y());
    }
    else
    {
        next.setY(q.y());
        previous.setX(q.x());
    }
    quad[k] = q;
}
} // namespace

namespace CropFrameMath
{
Nodes FrameNodes(const QRect& r)
{
    const double l = r.left();
    const double t = r.top();
    // QRect::right() is left + width - 1, so 1 is added to reach the outer edge. A rectangle at x
    // = 10 with width 100 has right() 109, giving edges 10 and 110 and the middle 60.
    const double right = r.right() + 1;
    const double bottom = r.bottom() + 1;
    const double midX = l + (r.right() - r.left() + 1) / 2.0;
    const double midY = t + (r.bottom() - r.top() + 1) / 2.0;
    return {QPointF(l, t),          QPointF(midX, t),      QPointF(right, t),  QPointF(right, midY),
            QPointF(right, bottom), QPointF(midX, bottom), QPointF(l, bottom), QPointF(l, midY)};
}

QPolygonF Corners(const Nodes& nodes)
{
    if (nodes.size() != 8)
        return QPolygonF();
    return QPolygonF({nodes[0], nodes[2], nodes[4], nodes[6]});
}

void RecentreSides(Nodes& nodes)
{
    if (nodes.size() != 8)
        return;
    // The modulo closes the ring: for i = 3, node 7 lies between nodes 6 and 0.
    for (size_t i = 0; i < 4; ++i)
        nodes[2 * i + 1] = (nodes[2 * i] + nodes[(2 * i + 2) % 8]) / 2.0;
}

QRectF FixedSizeRect(const QPointF& p, int w, int h, int wd, int hd)
{
    double x = p.x() - w / 2.0;
    double y = p.y() - h / 2.0;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    // With a document of width 100, w = 40 and p.x = 95, x starts at 75 and the right side at 115.
    // 16 is taken off, leaving x = 59 and the right side at 99. As w < wd here, the shift cannot
    // push x below 0.
    if (wd > w && hd > h)
    {
        if (x + w > wd - 1)
            x -= x + w - wd + 1;
        if (y + h > hd - 1)
            y -= y + h - hd + 1;
    }
    return QRectF(x, y, w, h);
}

QPointF ClampInto(const QPointF& p, const QRectF& rect)
{
    QPointF clamped = p;
    if (clamped.x() < rect.left())
        clamped.setX(rect.left());
    else if (clamped.x() > rect.left() + rect.width())
        clamped.setX(rect.left() + rect.width());
    if (clamped.y() < rect.top())
        clamped.setY(rect.top());
    else if (clamped.y() > rect.top() + rect.height())
        clamped.setY(rect.top() + rect.height());
    return clamped;
}

// Keeps one offset of target from anchor and derives the other from ratio, which must not be 0.
// For anchor (0, 0), target (30, 10) and ratio 2, a leading height gives (20, 10) and a leading
// width gives (30, 15). The signs of dx and dy keep the result on the target's side of the anchor.
QPointF RatioPoint(const QPointF& anchor, const QPointF& current, const QPointF& target, double ratio)
{
    const double dx = target.x() - anchor.x();
    const double dy = target.y() - anchor.y();
    const double cw = std::abs(current.x() - anchor.x());
    const double ch = std::abs(current.y() - anchor.y());
    const double mx = std::abs(current.x() - target.x());
    const double my = std::abs(current.y() - target.y());
    // When the move is mainly horizontal, or equal in both directions, the height leads if it
    // shrinks or the width does not. When it is mainly vertical, both conditions must hold. With
    // current equal to target the height leads.
    const bool heightLeads = mx >= my ? (ch > std::abs(dy) || cw <= std::abs(dx))
                                      : (cw <= std::abs(dx) && ch > std::abs(dy));
    if (heightLeads)
        return QPointF(anchor.x() + CropSign(dx) * std::abs(dy) * ratio, anchor.y() + dy);
    return QPointF(anchor.x() + dx, anchor.y() + CropSign(dy) * std::abs(dx) / ratio);
}

double FrameAngle(const QPolygonF& reference, const QPolygonF& corners)
{
    QTransform t;
    if (reference.size() != 4 || corners.size() != 4 || !QTransform::quadToQuad(reference, corners, t))
        return 0;
    // m11 and m12 are the image of the x axis. QLineF::angle() counts counter-clockwise from 0 to
    // 360, so a frame turned 30 degrees clockwise reads 330 and becomes 30, while one turned 30
    // the other way reads 30 and becomes -30.
    const double beta = QLineF(QPointF(0, 0), QPointF(t.m11(), t.m12())).angle();
    return beta > 180 ? 360 - beta : -beta;
}

bool IsQuarterTurn(double angle)
{
    const double epsilon = std::numeric_limits<double>::epsilon();
    const double a = std::abs(angle);
    // The whole number of quarter turns in the angle: 180 gives k = 2 and no remainder, 89.99
    // gives k = 0 and a remainder of 89.99, so it is not a quarter turn.
    const int k = int(a / 90 + epsilon);
    const double m = 90.0 * k;
    return std::abs(a - std::abs(m)) < epsilon;
}

QTransform RotationAbout(const QPointF& centre, double degrees)
{
    // Each QTransform call acts before the earlier ones, so a point is first moved by -centre,
    // then rotated, then moved back.
    QTransform r;
    r.translate(centre.x(), centre.y());
    r.rotate(degrees);
    r.translate(-centre.x(), -centre.y());
    return r;
}

// Nodes are written only after the last check that can fail, so each outcome other than Moved
// leaves them as they were. The transform comes from the press-time positions, which Apply does
// not change during the drag.
DragOutcome HandleDrag::Apply()
{
    movesLastPoint = false;
    usedQuad = reference;
    if (nodes.size() != 8 || pressed.size() != 8 || reference.size() != 4 || node < 0 || node > 7)
        return DragOutcome::ArithmeticError;
    const QPolygonF pressedCorners = Corners(pressed);
    const int s = node;
    const int k = s / 2;
    const bool corner = s % 2 == 0;
    if (corner && proportional)
    {
        QPolygonF q = reference;
        const int opposite = (k + 2) % 4;
        // Target and current are the same corner here, so this only reshapes the quad to the
        // ratio, keeping its height. The transform is then built from the reshaped quad.
        CropFollowCorner(q, k, RatioPoint(q[opposite], q[k], q[k], ratio));
        QTransform p;
        if (!QTransform::quadToQuad(q, pressedCorners, p) || !p.isInvertible())
            return DragOutcome::TransformError;
        const QTransform inverse = p.inverted();
        // The dragged node's current position, not the one at the press, tells RatioPoint which
        // side leads.
        const QPointF to = RatioPoint(q[opposite], inverse.map(nodes[size_t(s)]), inverse.map(mouse), ratio);
        if (CropSamePoint(to, q[opposite]))
            return DragOutcome::Ignored;
        CropFollowCorner(q, k, to);
        // A corner drag moves three corners; the opposite one stays fixed as the anchor.
        nodes[size_t(s)] = p.map(q[k]);
        nodes[size_t((s + 2) % 8)] = p.map(q[(k + 1) % 4]);
        nodes[size_t((s + 6) % 8)] = p.map(q[(k + 3) % 4]);
        RecentreSides(nodes);
        usedQuad = q;
        movesLastPoint = true;
        return DragOutcome::Moved;
    }

    QTransform p;
    if (!QTransform::quadToQuad(reference, pressedCorners, p) || !p.isInvertible())
        return DragOutcome::ArithmeticError;
    const QTransform inverse = p.inverted();
    const QPointF q = inverse.map(mouse);
    QPolygonF quad = reference;
    if (corner)
    {
        if (CropSamePoint(q, reference[(k + 2) % 4]))
            return DragOutcome::Ignored;
        CropFollowCorner(quad, k, q);
        nodes[size_t(s)] = p.map(quad[k]);
        nodes[size_t((s + 2) % 8)] = p.map(quad[(k + 1) % 4]);
        nodes[size_t((s + 6) % 8)] = p.map(quad[(k + 3) % 4]);
        movesLastPoint = true;
    }
    else
    {
        // The corners at both ends of the dragged side. For s = 7 they are 0 and 3, for s = 1 they
        // are 1 and 0.
        const int first = ((s + 1) % 8) / 2;
        const int second = ((s + 7) % 8) / 2;
        for (int c : {first, second})
        {
            // Nodes 1 and 5 sit on the top and bottom sides, which move only in y; 3 and 7 move
            // only in x.
            if (s == 1 || s == 5)
                quad[c].setY(q.y());
            else
                quad[c].setX(q.x());
        }
        nodes[size_t((s + 1) % 8)] = p.map(quad[first]);
        nodes[size_t((s + 7) % 8)] = p.map(quad[second]);
    }
    RecentreSides(nodes);
    return DragOutcome::Moved;
}

QPainterPath RuleOfThirdsPath(const QPolygonF& reference)
{
    QPainterPath path;
    if (reference.size() != 4)
        return path;
    const QPointF p0 = reference[0];
    const QPointF p1 = reference[1];
    const QPointF p2 = reference[2];
    const QPointF p3 = reference[3];
    // The steps come from the top and left sides alone, so the quad is taken as an upright
    // rectangle. One of 300 x 150 at the origin gets lines at x = 100 and 200 and at y = 50 and
    // 100.
    const double dx = (p1.x() - p0.x()) / 3;
    const double dy = (p3.y() - p0.y()) / 3;
    for (int i = 1; i <= 2; ++i)
    {
        path.moveTo(p0.x() + i * dx, p0.y());
        path.lineTo(p3.x() + i * dx, p3.y());
    }
    for (int i = 1; i <= 2; ++i)
    {
        path.moveTo(p0.x(), p0.y() + i * dy);
        path.lineTo(p2.x(), p0.y() + i * dy);
    }
    return path;
}

namespace
{
// The line between the middles of two opposite sides and, every 100 pixels
// on both of its sides, the lines parallel to it; none when the shorter of
// the two sides along which they step is below 200 pixels.
void CropGridLines(QPainterPath& path, const QPointF& a0, const QPointF& a1, const QPointF& b0, const QPointF& b1)
{
    const QVector2D first(a1 - a0);
    const QVector2D second(b1 - b0);
    // Sides of 500 and 700 give n = 2, that is five lines. Side lengths of zero end at the check
    // below, before a null vector would be normalized.
    const int n = int(std::min(first.length(), second.length()) / 200);
    if (n < 1)
        return;
    const QPointF firstStep = (first.normalized() * 100).toPointF();
    const QPointF secondStep = (second.normalized() * 100).toPointF();
    const QPointF ma = (a0 + a1) / 2.0;
    const QPointF mb = (b0 + b1) / 2.0;
    // The grid is built anew at every move of a handle: one allocation for
    // its lines rather than one per doubling.
    path.reserve(path.elementCount() + 2 * (2 * n + 1));
    path.moveTo(ma);
    path.lineTo(mb);
    for (int i = 1; i <= n; ++i)
    {
        path.moveTo(ma + i * firstStep);
        path.lineTo(mb + i * secondStep);
        path.moveTo(ma - i * firstStep);
        path.lineTo(mb - i * secondStep);
    }
}
} // namespace

QPainterPath GridPath(const Nodes& nodes)
{
    QPainterPath path;
    if (nodes.size() != 8)
        return path;
    const QPointF n0 = nodes[0];
    const QPointF n2 = nodes[2];
    const QPointF n4 = nodes[4];
    const QPointF n6 = nodes[6];
    // Lines across the top and bottom sides, then across the left and right.
    CropGridLines(path, n0, n2, n6, n4);
    CropGridLines(path, n0, n6, n2, n4);
    return path;
}
} // namespace CropFrameMath
