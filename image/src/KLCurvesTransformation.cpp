/*
 * Turns four curves, for master, red, green and blue, into tone tables once, in the constructor.
 * BuildTable fits a natural cubic spline through a curve's points: BuildSplineParts computes three
 * coefficients per segment, and SplineValue picks the segment with Lookup and evaluates it for
 * each table input. The points must rise strictly in x; otherwise the coefficients stay zero and
 * the table takes the y of the point that Lookup finds.
 */
#include "KLCurvesTransformation.h"

namespace
{
// Qt's rounding of (a + b) / 2 for a QPoint, with the sum taken wide enough that
// points far outside 0..255 cannot overflow it.
QPoint Midpoint(const QPoint& a, const QPoint& b)
{
    return QPoint(qRound((qint64(a.x()) + b.x()) / 2.0), qRound((qint64(a.y()) + b.y()) / 2.0));
}
} // namespace

KLCurvesTransformation::KLCurvesTransformation(const QVector<QPoint> curves[4])
{
    m_tables.master = BuildTable(curves[0]);
    m_tables.red = BuildTable(curves[1]);
    m_tables.green = BuildTable(curves[2]);
    m_tables.blue = BuildTable(curves[3]);
}

KLToneTable KLCurvesTransformation::BuildTable(const QVector<QPoint>& curve)
{
    // The spline needs a segment; a stored curve without one maps nothing.
    if (curve.size() < 2)
        return KLToneTable::Identity();
    QVector<QPoint> points = curve;
    // The midpoint gives the spline an inner point: (0,0) and (255,255) gain (128,128), which
    // keeps the line straight.
    if (points.size() == 2)
        points.insert(1, Midpoint(points.first(), points.last()));

    QVector<double> cubic;
    QVector<double> quadratic;
    QVector<double> linear;
    BuildSplineParts(points, cubic, quadratic, linear);
    KLToneTable table;
    table.Fill([&](int x) { return KLTone::ClampByte(SplineValue(x, points, cubic, quadratic, linear)); });
    return table;
}

void KLCurvesTransformation::BuildSplineParts(const QVector<QPoint>& points, QVector<double>& cubic,
                                              QVector<double>& quadratic, QVector<double>& linear)
{
    const int n = points.size();
    // Sized before the early returns, so that SplineValue can index them in every case; the last
    // entry stays zero, as no segment starts there.
    cubic = QVector<double>(n, 0.0);
    quadratic = QVector<double>(n, 0.0);
    linear = QVector<double>(n, 0.0);
    if (n < 2)
        return;

    const QVector<QPointF> p = ToFloatPoints(points);
    QVector<double> h(n - 1);
    for (int i = 0; i < n - 1; ++i)
    {
        h[i] = p[i + 1].x() - p[i].x();
        if (h[i] <= 0)
            return;
    }

    // Tridiagonal system for the second derivatives M at the inner points, with
    // the right-hand side's sign reversed (r) and restored in the substitution.
    QVector<double> d(n, 0.0);
    QVector<double> r(n, 0.0);
    QVector<double> e(n, 0.0);
    QVector<double> slope(n, 0.0);
    slope[0] = (p[1].y() - p[0].y()) / h[0];
    for (int i = 1; i <= n - 2; ++i)
    {
        d[i] = 2 * (h[i - 1] + h[i]);
        slope[i] = (p[i + 1].y() - p[i].y()) / h[i];
        r[i] = 6 * (slope[i - 1] - slope[i]);
    }
    if (n > 2)
        e[1] = r[1];
    for (int i = 2; i <= n - 2; ++i)
    {
        // Eliminates M[i - 1] from row i. The strictly rising x keep each d above zero, so no
        // division here is by zero.
        const double m = h[i - 1] / d[i - 1];
        d[i] = d[i] - h[i - 1] * m;
        e[i] = r[i] - m * e[i - 1];
    }

    QVector<double> M(n, 0.0);
    if (n > 2)
    {
        // The end values of M stay zero, so the last row has one unknown. For (0,0), (100,150),
        // (200,200) the slopes 1.5 and 0.5 give r = 6 and d = 400, hence M[1] = -0.015.
        M[n - 2] = -e[n - 2] / d[n - 2];
        for (int i = n - 3; i >= 1; --i)
            M[i] = -(h[i] * M[i + 1] + e[i]) / d[i];
    }

    for (int i = 0; i <= n - 2; ++i)
    {
        cubic[i] = (M[i + 1] - M[i]) / (6 * h[i]);
        quadratic[i] = M[i] / 2;
        linear[i] = (p[i + 1].y() - p[i].y()) / h[i] - h[i] * (2 * M[i] + M[i + 1]) / 6;
    }
}

int KLCurvesTransformation::SplineValue(int x, const QVector<QPoint>& points, const QVector<double>& cubic,
                                        const QVector<double>& quadratic, const QVector<double>& linear)
{
    if (cubic.isEmpty() || points.isEmpty())
        return 0;
    const int i = Lookup(x, points);
    const double t = double(x) - points[i].x();
    // The 0.5 turns the truncation that follows into rounding: 99.6 becomes 100.1 and then 100.
    const double value = ((cubic[i] * t + quadratic[i]) * t + linear[i]) * t + points[i].y() + 0.5;
    return KLTone::TruncateSaturated(value);
}

int KLCurvesTransformation::Lookup(int x, const QVector<QPoint>& points)
{
    const int n = points.size();
    if (n < 2 || x <= points[0].x())
        return 0;
    if (x >= points[n - 2].x())
        return n - 2;
    int low = 0;
    int high = n - 2;
    // Keeps points[low].x <= x < points[high].x. With x values 0, 64, 128, 255 and input 100, the
    // search starts at 0 and 2, tries 1, and returns segment 1.
    while (high - low > 1)
    {
        const int mid = low + (high - low) / 2;
        if (x < points[mid].x())
            high = mid;
        else
            low = mid;
    }
    return low;
}

QVector<QPointF> KLCurvesTransformation::ToFloatPoints(const QVector<QPoint>& points)
{
    QVector<QPointF> result;
    result.reserve(points.size());
    for (const QPoint& point : points)
        result.append(QPointF(point));
    return result;
}
