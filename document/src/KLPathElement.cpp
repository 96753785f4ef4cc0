/*
 * Holds path nodes, each a centre with an incoming and an outgoing handle, and the geometry on
 * lists of them. A list can carry several figures: a node of a start type opens one, and a later
 * node of another type is joined to the node before it by a line or a cubic. ConvertFrom and
 * ConvertTo translate to and from QPainterPath. InsertPoint relies on NearestPoint for the segment
 * and parameter to cut; NearestPoint treats each segment as a cubic and finds its candidates as
 * roots of a fifth-degree polynomial by repeated halving.
 */
#include "KLPathElement.h"

#include <QtGui/QPainterPath>
#include <QtGui/QTransform>
#include <QtGui/QVector2D>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
bool PathFuzzyEqual(const QPointF& a, const QPointF& b)
{
    // The tolerance is absolute and per axis. From 8192 upwards neighbouring doubles are more than
    // 1e-12 apart, so there only identical coordinates match.
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}

bool PathStartsFigure(KLPathElement::ElementType type)
{
    return type == KLPathElement::StartPoint || type == KLPathElement::CurveStartPoint;
}

bool PathHasOutHandle(KLPathElement::ElementType type)
{
    return type == KLPathElement::CurveStartPoint || type == KLPathElement::CurvePoint;
}

bool PathIsPlain(KLPathElement::ElementType type)
{
    return type == KLPathElement::StartPoint || type == KLPathElement::LinePoint;
}

// A Bezier curve of up to the fifth degree, by its control points.
constexpr int kPathPolyDegree = 5;
// Parameters span 0 to 1 and each level halves the span, so a piece at depth 64 is 2^-64 wide.
constexpr int kPathMaxDepth = 64;
using PathControls = QPointF[kPathPolyDegree + 1];

// de Casteljau's construction at t; fills the two halves when asked.
QPointF PathBezierAt(const QPointF* controls, int degree, double t, QPointF* left, QPointF* right)
{
    // Row i holds the points after i rounds of interpolation. The first column gives the left half
    // and the diagonal the right one; they share the curve point, as left[degree] and right[0].
    // The input is copied first, so an output may be the same array as controls.
    QPointF steps[kPathPolyDegree + 1][kPathPolyDegree + 1];
    for (int j = 0; j <= degree; ++j)
        steps[0][j] = controls[j];
    for (int i = 1; i <= degree; ++i)
        for (int j = 0; j <= degree - i; ++j)
            steps[i][j] = (1.0 - t) * steps[i - 1][j] + t * steps[i - 1][j + 1];
    for (int j = 0; j <= degree; ++j)
    {
        if (left)
            left[j] = steps[j][0];
        if (right)
            right[j] = steps[degree - j][j];
    }
    return steps[degree][0];
}

// The fifth-degree polynomial whose roots are the parameters where the curve's
// tangent is perpendicular to the line towards point.
void PathDistancePolynomial(const QPointF& point, const QPointF* curve, PathControls& poly)
{
    // Weights for multiplying a quadratic by a cubic in Bernstein form, C(2,j) * C(3,i) /
    // C(5,i+j): for example z[1][2] = 2 * 3 / 10 = 0.6.
    static const double z[3][4] = {{1.0, 0.6, 0.3, 0.1}, {0.4, 0.6, 0.6, 0.4}, {0.1, 0.3, 0.6, 1.0}};
    QPointF c[4];
    QPointF d[3];
    for (int i = 0; i <= 3; ++i)
        c[i] = curve[i] - point;
    for (int i = 0; i <= 2; ++i)
        d[i] = 3.0 * (curve[i + 1] - curve[i]);
    // Even spacing makes the x of the polynomial's curve equal to its parameter, so a crossing of
    // the x axis can be read off directly as t.
    for (int k = 0; k <= kPathPolyDegree; ++k)
        poly[k] = QPointF(double(k) / kPathPolyDegree, 0.0);
    // The limits of i keep j within 0 to 2: for k = 4, i runs from 2 to 3 and j from 2 to 1.
    for (int k = 0; k <= kPathPolyDegree; ++k)
        for (int i = std::max(0, k - 2); i <= std::min(k, 3); ++i)
        {
            const int j = k - i;
            poly[k].ry() += z[j][i] * QPointF::dotProduct(d[j], c[i]);
        }
}

// A Bezier curve cannot cross the x axis more often than its control polygon, so 0 rules out a
// sign change inside. A y of 0 counts as positive: 3, 0, -2, -1, 4, 5 gives 2.
int PathCrossingCount(const PathControls& poly)
{
    int count = 0;
    bool negative = poly[0].y() < 0;
    for (int i = 1; i <= kPathPolyDegree; ++i)
    {
        const bool next = poly[i].y() < 0;
        if (next != negative)
            ++count;
        negative = next;
    }
    return count;
}

// True when the lines parallel to the chord through the control points
// farthest above and below it cut the x axis close enough together.
bool PathFlatEnough(const PathControls& poly)
{
    const QPointF& first = poly[0];
    const QPointF& last = poly[kPathPolyDegree];
    const double a = first.y() - last.y();
    const double b = last.x() - first.x();
    const double c = first.x() * last.y() - last.x() * first.y();
    // A level chord has no single point on the axis, and the divisions below and in
    // PathChordIntercept need end points of different height.
    if (a == 0.0)
        return false;
    double above = 0.0;
    double below = 0.0;
    for (int i = 1; i < kPathPolyDegree; ++i)
    {
        const double distance = a * poly[i].x() + b * poly[i].y() + c;
        above = std::max(above, distance);
        below = std::min(below, distance);
    }
    // Solves a * x + b * y + c = above for y = 0, and the next line does the same for below.
    const double one = -(c - above) / a;
    const double two = -(c - below) / a;
    return std::abs(one - two) < std::ldexp(1.0, -kPathMaxDepth - 1);
}

double PathChordIntercept(const PathControls& poly)
{
    const QPointF& first = poly[0];
    const QPointF& last = poly[kPathPolyDegree];
    // With ends (0.4, -1) and (0.6, 3) the result is 0.4 + 0.2 / 4 = 0.45. PathFlatEnough has to
    // return true first, which ensures that the y values differ.
    return first.x() - first.y() * (last.x() - first.x()) / (last.y() - first.y());
}

void PathFindRoots(const PathControls& poly, int depth, QList<double>& roots)
{
    const int crossings = PathCrossingCount(poly);
    if (crossings == 0)
        return;
    if (crossings == 1)
    {
        if (depth >= kPathMaxDepth)
        {
            roots.append((poly[0].x() + poly[kPathPolyDegree].x()) / 2.0);
            return;
        }
        if (PathFlatEnough(poly))
        {
            roots.append(PathChordIntercept(poly));
            return;
        }
    }
    PathControls left;
    PathControls right;
    // The left half is searched first, so the roots come out in rising order.
    PathBezierAt(poly, kPathPolyDegree, 0.5, left, right);
    PathFindRoots(left, depth + 1, roots);
    PathFindRoots(right, depth + 1, roots);
}

double PathSquaredLength(const QPointF& v)
{
    return QPointF::dotProduct(v, v);
}

// The parameter of the point of the cubic nearest to point.
double PathNearestOnCubic(const QPointF& point, const QPointF* curve)
{
    PathControls poly;
    PathDistancePolynomial(point, curve, poly);
    QList<double> roots;
    PathFindRoots(poly, 0, roots);
    // Both ends are tried as well, since the nearest point may be an end where the tangent is not
    // perpendicular. The comparisons are strict, so a tie keeps the smaller parameter.
    double best = PathSquaredLength(point - curve[0]);
    double bestT = 0.0;
    for (double root : roots)
    {
        const double distance = PathSquaredLength(point - PathBezierAt(curve, 3, root, nullptr, nullptr));
        if (distance < best)
        {
            best = distance;
            bestT = root;
        }
    }
    if (PathSquaredLength(point - curve[3]) < best)
        bestT = 1.0;
    return bestT;
}

QPointF PathLerp(const QPointF& a, const QPointF& b, double t)
{
    return a + (b - a) * t;
}
} // namespace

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

void KLPathElement::MoveTo(const QPointF& point)
{
    Translate(point - m_center);
}

void KLPathElement::Translate(const QPointF& delta)
{
    // The handles are absolute positions, not offsets, so they have to move with the centre.
    m_center += delta;
    m_in += delta;
    m_out += delta;
}

void KLPathElement::Transfrom(const QTransform& transform)
{
    m_center = transform.map(m_center);
    m_in = transform.map(m_in);
    m_out = transform.map(m_out);
}

bool KLPathElement::operator==(const KLPathElement& other) const
{
    // m_broken takes no part: elements that differ only in it are equal.
    return PathFuzzyEqual(m_center, other.m_center) && PathFuzzyEqual(m_in, other.m_in)
        && PathFuzzyEqual(m_out, other.m_out) && m_type == other.m_type;
}

QPainterPath ConvertFrom(const KLPathNodes& nodes)
{
    QPainterPath path;
    if (nodes.isEmpty())
        return path;
    // The first node opens the path whatever its type, because the loop below needs a previous
    // node to draw from.
    path.moveTo(nodes.first().GetCenterPoint());
    for (int i = 1; i < nodes.size(); ++i)
    {
        const KLPathElement& previous = nodes.at(i - 1);
        const KLPathElement& node = nodes.at(i);
        switch (node.GetType())
        {
        case KLPathElement::StartPoint:
        case KLPathElement::CurveStartPoint:
            path.moveTo(node.GetCenterPoint());
            break;
        case KLPathElement::LinePoint:
            // After a node with an out handle even a LinePoint is drawn as a curve, with its own
            // centre as the second control point.
            if (PathIsPlain(previous.GetType()))
                path.lineTo(node.GetCenterPoint());
            else
                path.cubicTo(previous.GetOutPoint(), node.GetCenterPoint(), node.GetCenterPoint());
            break;
        case KLPathElement::CurvePoint:
            path.cubicTo(PathIsPlain(previous.GetType()) ? previous.GetCenterPoint() : previous.GetOutPoint(),
                         node.GetInPoint(), node.GetCenterPoint());
            break;
        }
    }
    return path;
}

KLPathNodes ConvertTo(const QPainterPath& path)
{
    KLPathNodes nodes;
    QList<QPointF> buffer;
    bool pending = false;
    // A cubic is complete once the element after its last control point comes.
    const auto flush = [&]() {
        if (!pending)
            return;
        pending = false;
        if (buffer.size() == 3)
        {
            if (!nodes.isEmpty())
            {
                nodes.last().SetOutPoint(buffer.at(0));
                nodes.last().SetType(KLPathElement::CurvePoint);
            }
            nodes.append(KLPathElement(buffer.at(2), buffer.at(1), buffer.at(2), KLPathElement::CurvePoint, false));
        }
        else if (buffer.size() == 2)
        {
            nodes.append(KLPathElement(buffer.at(1), buffer.at(0), buffer.at(1), KLPathElement::CurvePoint, false));
        }
    };
    for (int i = 0; i < path.elementCount(); ++i)
    {
        const QPainterPath::Element element = path.elementAt(i);
        const QPointF point(element.x, element.y);
        switch (element.type)
        {
        case QPainterPath::MoveToElement:
            flush();
            nodes.append(KLPathElement(point, KLPathElement::StartPoint));
            break;
        case QPainterPath::LineToElement:
            flush();
            nodes.append(KLPathElement(point, KLPathElement::LinePoint));
            break;
        case QPainterPath::CurveToElement:
            flush();
            buffer = {point};
            pending = true;
            break;
        case QPainterPath::CurveToDataElement:
            buffer.append(point);
            break;
        }
    }
    // A cubic that ends the path has no later element to complete it.
    flush();
    return nodes;
}

void TransformPath(KLPathNodes& nodes, const QTransform& transform)
{
    for (KLPathElement& node : nodes)
        node.Transfrom(transform);
}

QPointF NearestPoint(const QPointF& point, const KLPathNodes& nodes, int* segment, double* t)
{
    int bestSegment = -1;
    double bestT = 0.0;
    QPointF result;
    if (nodes.isEmpty())
        result = point;
    else if (nodes.size() == 1)
        result = nodes.first().GetCenterPoint();
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i + 1 < nodes.size(); ++i)
    {
        const KLPathElement& from = nodes.at(i);
        const KLPathElement& to = nodes.at(i + 1);
        if (PathStartsFigure(to.GetType()))
            continue;
        // A line becomes a cubic with its controls on its ends. The shape is the same, but t is
        // not the share of the length: on a line from 0 to 100, t = 0.25 lies at 15.625.
        const QPointF curve[4] = {from.GetCenterPoint(),
                                  PathHasOutHandle(from.GetType()) ? from.GetOutPoint() : from.GetCenterPoint(),
                                  to.GetType() == KLPathElement::LinePoint ? to.GetCenterPoint() : to.GetInPoint(),
                                  to.GetCenterPoint()};
        const double curveT = PathNearestOnCubic(point, curve);
        const QPointF nearest = PathBezierAt(curve, 3, curveT, nullptr, nullptr);
        const double distance = QVector2D(nearest - point).length();
        if (distance < bestDistance)
        {
            bestDistance = distance;
            bestSegment = i;
            bestT = curveT;
            result = nearest;
        }
    }
    if (segment)
        *segment = bestSegment;
    if (t)
        *t = bestT;
    return result;
}

// Gives the index of the new node, or -1 with the list unchanged when there is no segment or the
// nearest point already coincides with one of its ends.
int InsertPoint(const QPointF& point, KLPathNodes& nodes)
{
    int segment = -1;
    double t = 0.0;
    const QPointF nearest = NearestPoint(point, nodes, &segment, &t);
    if (segment < 0)
        return -1;
    // Both references are last used before the insert below, which may move the elements.
    KLPathElement& from = nodes[segment];
    KLPathElement& to = nodes[segment + 1];
    const QPointF b0 = from.GetCenterPoint();
    const QPointF b1 = from.GetOutPoint();
    const QPointF b2 = to.GetInPoint();
    const QPointF b3 = to.GetCenterPoint();
    if (PathFuzzyEqual(nearest, b0) || PathFuzzyEqual(nearest, b3))
        return -1;
    // Cuts the cubic at t by de Casteljau's construction. For a line from (0, 0) to (100, 0) with
    // its handles on the ends and t = 0.5, the new node lies at (50, 0) with handles (25, 0) and
    // (75, 0).
    const QPointF p01 = PathLerp(b0, b1, t);
    const QPointF p12 = PathLerp(b1, b2, t);
    const QPointF p23 = PathLerp(b2, b3, t);
    const QPointF p012 = PathLerp(p01, p12, t);
    const QPointF p123 = PathLerp(p12, p23, t);
    const KLPathElement::ElementType type =
        PathIsPlain(from.GetType()) && to.GetType() == KLPathElement::LinePoint ? KLPathElement::LinePoint
                                                                                : KLPathElement::CurvePoint;
    from.SetOutPoint(p01);
    to.SetInPoint(p23);
    nodes.insert(segment + 1, KLPathElement(nearest, p012, p123, type, false));
    return segment + 1;
}
