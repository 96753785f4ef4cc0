/*
 * Checks how text becomes a painter path and how that path is densified, bent, distorted and
 * mapped through a transform. An access class forwards to the helper's members, formula functions
 * give the expected position of each point, and an element comparison sets both side by side. Text
 * and font give an outline at (0, 0), the outline gives a denser copy, and deformation starts from
 * a copy of the dense path. New text or a new font makes both stored paths stale, so tests build
 * them before reading. Wave and distortion change a path in place, so expected points come from
 * the unchanged shape.
 */
#include "KLTextHelper.h"
#include "TestFonts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPolygonF>
#include <QtGui/QTransform>
#include <QtGui/QVector2D>
#include <QtTest/QtTest>

#include <cmath>
#include <functional>

// Reaches the geometry members that the image and selection operations use.
class KLTextHelperTestAccess
{
public:
    // Returned by reference, so the result follows the helper when it rebuilds its outline. A test
    // that needs the earlier state has to store it in a QPainterPath of its own.
    static const QPainterPath& TextPath(KLTextHelper& t) { return t.m_textPath; }
    static QRectF TextRect(KLTextHelper& t) { return t.m_textRect; }
    static const QPainterPath& DensePath(KLTextHelper& t) { return t.m_densePath; }
    static QRectF DenseRect(KLTextHelper& t) { return t.m_denseRect; }
    static bool TextStale(KLTextHelper& t) { return t.m_textPathStale; }
    static bool DenseStale(KLTextHelper& t) { return t.m_densePathStale; }
    static int Style(KLTextHelper& t) { return t.m_style; }
    static bool Vertical(KLTextHelper& t) { return t.m_vertical; }
    static double Bend(KLTextHelper& t) { return t.m_bend; }
    static double HDistortion(KLTextHelper& t) { return t.m_hDistortion; }
    static double VDistortion(KLTextHelper& t) { return t.m_vDistortion; }
    static float MaxSegmentLength(KLTextHelper& t) { return t.m_maxSegmentLength; }
    static QMap<QPainter::RenderHint, bool> RenderHints(KLTextHelper& t) { return t.m_renderHints; }

    static void CreateTextPath(KLTextHelper& t) { t.CreateTextPath(); }
    static void CreateHeavyTextPath(KLTextHelper& t) { t.CreateHeavyTextPath(); }
    static QPainterPath PreparePath(KLTextHelper& t, const QPainterPath& p) { return t.PreparePath(p); }
    static void PreparePath(KLTextHelper& t) { t.PreparePath(); }
    // The point (3, 4) goes into both wave overloads, yet the expected formulas take nothing from
    // it. A wave that began to depend on this argument would therefore fail the comparisons.
    static void Flag(KLTextHelper& t, QPainterPath& p) { t.FlagFunction(QPointF(3, 4), p); }
    static void Flag(KLTextHelper& t, QPainterPath& p, QPointF c, float h, double a)
    {
        t.FlagFunction(QPointF(3, 4), p, c, h, a);
    }
    // The short overload gets no sizes, so the half sizes and the centre must come from the path's
    // own bounds. The overload below takes them from the caller. Both overwrite the points of p.
    static void Distortion(QPainterPath& p, int flags, float h, float v)
    {
        KLTextHelper::Distortion(p, flags, h, v);
    }
    static void Distortion(QPainterPath& p, int flags, float w, float hh, float h, float v, QPointF c)
    {
        KLTextHelper::Distortion(p, flags, w, hh, h, v, c);
    }
    // The offset is both input and output: the caller's value is adjusted by the whole part of the
    // deformed outline's position, not replaced.
    static QPainterPath Deformed(KLTextHelper& t, QPointF& offset) { return t.CreateDeformedTextPath(offset); }
    // The static mapping overloads get the matrix from the caller and write to out. The member
    // overloads further down use the transform set on the helper and return the path.
    static void Map(const QPainterPath& p, const QTransform& m, QPainterPath& out) { KLTextHelper::TransformPath(p, m, out); }
    static void MapWithRect(const QPainterPath& p, const QTransform& m, QPainterPath& out)
    {
        KLTextHelper::TransformPathWithRect(p, m, out);
    }
    static QPainterPath Map(KLTextHelper& t, const QPainterPath& p, const QRectF& q) { return t.TransformPath(p, q); }
    static QPainterPath Map(KLTextHelper& t, const QPainterPath& p, const QRectF& q, QPointF& o)
    {
        return t.TransformPath(p, q, o);
    }
    static QPainterPath MapWithRect(KLTextHelper& t, const QPainterPath& p, const QRectF& q)
    {
        return t.TransformPathWithRect(p, q);
    }
    static QPainterPath MapWithRect(KLTextHelper& t, const QPainterPath& p, const QRectF& q, QRectF& m, QPointF& o)
    {
        return t.TransformPathWithRect(p, q, m, o);
    }
};

using A = KLTextHelperTestAccess;

namespace
{
using PointMap = std::function<QPointF(QPointF)>;

// Keeps only positions and drops the element types, so a move and a line to the same point look
// alike here. Tests that care about the type check it separately.
QVector<QPointF> Elements(const QPainterPath& path)
{
    QVector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(path.elementAt(i));
    return points;
}

// Applies f to each element on its own. This suits the wave and the distortion because both move a
// point by its own coordinates and fixed numbers, without looking at its neighbours.
QVector<QPointF> Mapped(const QPainterPath& path, const PointMap& f)
{
    QVector<QPointF> points = Elements(path);
    for (QPointF& p : points)
        p = f(p);
    return points;
}

// A failed check returns from this function only: QtTest records the failure, but the calling test
// carries on with its next statement. The difference has to exceed the tolerance to fail, so a
// tolerance of 0.0 demands identical coordinates.
void CompareElements(const QPainterPath& actual, const QVector<QPointF>& expected, double tolerance = 1e-9)
{
    // Has to come before the loop, which indexes both sequences by the same i and would run past
    // the end of a shorter path.
    QCOMPARE(actual.elementCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QPointF a = actual.elementAt(i);
        if (std::fabs(a.x() - expected[i].x()) > tolerance || std::fabs(a.y() - expected[i].y()) > tolerance)
            QFAIL(qPrintable(QString("element %1 is (%2, %3), expected (%4, %5)")
                                 .arg(i).arg(a.x(), 0, 'g', 17).arg(a.y(), 0, 'g', 17)
                                 .arg(expected[i].x(), 0, 'g', 17).arg(expected[i].y(), 0, 'g', 17)));
    }
}

// The wave as written: one sine period over 2H, moving y (or x for vertical text).
PointMap WaveFormula(double bend, bool vertical, QPointF c, double h, double a)
{
    // A zero half length gives k = 0, so the sine is 0 and the point stays put instead of dividing
    // by zero. Otherwise, with h = 50, a point 25 left of the centre has the angle -pi/2 and the
    // sine -1. At bend 100 and a = 20, its y grows by 20.
    const double k = h != 0 ? 3.141592653589793 / h : 0.0;
    const double amplitude = bend / 100.0 * a;
    // Captures by value because the returned function outlives the parameters and locals of this
    // call.
    return [=](QPointF p) {
        if (vertical)
            return QPointF(p.x() - amplitude * std::sin((p.y() - c.y()) * k), p.y());
        return QPointF(p.x(), p.y() - amplitude * std::sin((p.x() - c.x()) * k));
    };
}

// The wave numbers the short form derives from a path's integer bounds.
PointMap ShortWaveFormula(const QPainterPath& path, double bend, bool vertical)
{
    // The numbers are whole on purpose, and QRect's right() is left + width - 1. A box from x = 10
    // with width 100 has right() 109, so the centre is (10 + 109) / 2 = 59 after integer division,
    // while the half length is 100 / 2 = 50. Using the floating-point centre here would shift the
    // phase of the expected wave.
    const QRect r = path.boundingRect().toRect();
    const QPointF c((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    const int length = vertical ? r.height() : r.width();
    const int thickness = vertical ? r.width() : r.height();
    return WaveFormula(bend, vertical, c, length / 2, thickness / 2);
}

// Bit 1 scales the vertical distance from the centre by 1 + h * dx / w, and bit 2 scales the
// horizontal distance by 1 + vf * dy / v. The parameters stay float to match the values given to
// the helper: 0.3f widened to double is about 1.2e-8 above 0.3, which times a dy of 20 is 2.4e-7,
// far over the 1e-9 tolerance.
PointMap DistortionFormula(int flags, float w, float v, float h, float vf, QPointF c)
{
    const float epsilon = float(std::pow(2.0, -52));
    return [=](QPointF p) {
        // Both distances come from the original point, so with both bits set neither shift feeds
        // into the other. For centre (60, 40), w = 50 and h = 0.3, the point (110, 20) has dx = 50
        // and dy = -20, and its y becomes 20 - 6 = 14.
        const double dx = p.x() - c.x();
        const double dy = p.y() - c.y();
        QPointF q = p;
        if ((flags & 1) && std::fabs(w) >= epsilon)
            q.ry() = p.y() + double(h) * dx / double(w) * dy;
        if ((flags & 2) && std::fabs(v) >= epsilon)
            q.rx() = p.x() + double(vf) * dy / double(v) * dx;
        return q;
    };
}

// The first point becomes a move and the others lines, so element i of the path is points[i].
// Tests rely on this when they pick elements by index.
QPainterPath Polyline(const QVector<QPointF>& points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    return path;
}

// A closed 100 x 40 box at (10, 20) with vertices every 10 pixels along its edges.
QPainterPath SampledBox()
{
    // The order fixes the element indices: 0 to 10 run along the top, 11 to 14 down the right
    // side, 15 to 24 back along the bottom and 25 to 28 up the left side. The corners are thus 0,
    // 10, 14 and 24, and element 28 repeats the start. A different spacing would break the tests
    // that use those indices.
    QVector<QPointF> points;
    for (int x = 10; x <= 110; x += 10)
        points.append(QPointF(x, 20));
    for (int y = 30; y <= 60; y += 10)
        points.append(QPointF(110, y));
    for (int x = 100; x >= 10; x -= 10)
        points.append(QPointF(x, 60));
    for (int y = 50; y >= 20; y -= 10)
        points.append(QPointF(10, y));
    return Polyline(points);
}

// Projects p onto the line through a and b and clamps the position to 0..1, so a point beyond an
// end is measured to that end. The two ends must differ, because the squared length of ab is the
// divisor.
double DistanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QVector2D ab(b - a), ap(p - a);
    const float t = qBound(0.0f, QVector2D::dotProduct(ap, ab) / ab.lengthSquared(), 1.0f);
    return (ap - t * ab).length();
}
} // namespace

class TextPathTest : public QObject
{
    Q_OBJECT

private:
    QFont m_font;

    // Fixes the segment step at 2 and leaves both stored paths stale, since nothing has been built
    // yet. The caller has to run a create method or the deformation before reading a path.
    KLTextHelper Helper(const QString& text)
    {
        KLTextHelper helper(2.0f);
        helper.SetText(text);
        helper.SetFont(m_font);
        return helper;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes QtTest skip the remaining test functions, so no test goes on to
        // measure glyphs of a substitute font.
        QVERIFY2(LoadTestFont(m_font, 48), "DejaVu Sans (fonts-dejavu-core) is needed");
    }

    void defaultsAndParameters()
    {
        KLTextHelper helper;
        QCOMPARE(A::MaxSegmentLength(helper), 2.0f);
        QVERIFY(helper.GetText().isEmpty());
        QVERIFY(!helper.GetColor().isValid());
        QVERIFY(helper.GetTransform().isIdentity());
        QVERIFY(A::TextStale(helper));
        QVERIFY(A::DenseStale(helper));
        QCOMPARE(A::Style(helper), 0);
        QCOMPARE(A::Bend(helper), 0.0);
        QVERIFY(A::RenderHints(helper).isEmpty());

        QMatrix4x4 transform;
        transform.translate(3, 4);
        transform.rotate(30, 0, 0, 1);
        helper.SetText("Copy");
        helper.SetFont(m_font);
        helper.SetColor(Qt::red);
        helper.SetStyle(2);
        helper.SetOrientation(true);
        helper.SetBend(40);
        helper.SetHDistortion(10);
        helper.SetVDistortion(-20);
        helper.SetTransform(transform);
        helper.SetRenderHint(QPainter::Antialiasing, true);
        // Builds both paths after the last setter and before copying. The copies can then be
        // checked for real outlines and cleared stale flags, where an unbuilt helper would offer
        // only empty paths.
        A::CreateHeavyTextPath(helper);

        // Starts with a step of 5 instead of 2, so the later check for 2.0 passes only if
        // assignment carries the step over too.
        KLTextHelper assigned(5.0f);
        assigned = helper;
        KLTextHelper copied(helper);
        for (KLTextHelper* copy : {&copied, &assigned}) {
            QCOMPARE(copy->GetText(), QString("Copy"));
            QCOMPARE(copy->GetFont(), m_font);
            QCOMPARE(copy->GetColor(), QColor(Qt::red));
            QCOMPARE(copy->GetTransform(), transform);
            QCOMPARE(copy->GetTransform().toTransform(), transform.toTransform());
            QCOMPARE(A::Style(*copy), 2);
            QVERIFY(A::Vertical(*copy));
            QCOMPARE(A::Bend(*copy), 40.0);
            QCOMPARE(A::HDistortion(*copy), 10.0);
            QCOMPARE(A::VDistortion(*copy), -20.0);
            QCOMPARE(A::MaxSegmentLength(*copy), 2.0f);
            QCOMPARE(A::RenderHints(*copy), A::RenderHints(helper));
            QVERIFY(!A::TextStale(*copy) && !A::DenseStale(*copy));
            QCOMPARE(A::TextPath(*copy), A::TextPath(helper));
            QCOMPARE(A::DensePath(*copy), A::DensePath(helper));
            QCOMPARE(A::DenseRect(*copy), A::DenseRect(helper));
        }
    }

    void renderMode_data()
    {
        QTest::addColumn<QList<int>>("modes");
        QTest::addColumn<int>("expected"); // -1: no hints, 0: all four off, 1: all four on
        QTest::newRow("0") << QList<int>{0} << -1;
        QTest::newRow("3") << QList<int>{3} << -1;
        QTest::newRow("1") << QList<int>{1} << 0;
        QTest::newRow("2") << QList<int>{2} << 1;
        QTest::newRow("2 then 1") << QList<int>{2, 1} << 0;
        // Modes 0 and 3 leave the hints as they are. After mode 2 has switched the four on they
        // stay on, and on a fresh helper the map stays empty.
        QTest::newRow("2 then 0 and 3") << QList<int>{2, 0, 3} << 1;
    }

    void renderMode()
    {
        QFETCH(QList<int>, modes);
        QFETCH(int, expected);
        KLTextHelper helper;
        for (int mode : modes)
            helper.SetRenderMode(mode);
        const auto hints = A::RenderHints(helper);
        if (expected < 0) {
            QVERIFY(hints.isEmpty());
            return;
        }
        // QMap returns its keys in ascending order, so this list has to follow the numeric order
        // of the hints, not the order in which they were set.
        QCOMPARE(hints.keys(), (QList<QPainter::RenderHint>{QPainter::Antialiasing, QPainter::TextAntialiasing,
                                                            QPainter::SmoothPixmapTransform,
                                                            QPainter::RenderHint(0x08)}));
        for (bool on : hints)
            QCOMPARE(on, expected == 1);

        // One hint is new and the other is already in the map. The size therefore grows from 4 to
        // 5, and Antialiasing flips to the opposite of what the mode gave it.
        helper.SetRenderHint(QPainter::LosslessImageRendering, true);
        helper.SetRenderHint(QPainter::Antialiasing, expected != 1);
        QCOMPARE(A::RenderHints(helper).size(), 5);
        QCOMPARE(A::RenderHints(helper).value(QPainter::Antialiasing), expected != 1);
        QVERIFY(A::RenderHints(helper).value(QPainter::LosslessImageRendering));
    }

    void textPath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Hello") << "Hello";
        QTest::newRow("descender") << "Wavy jig";
        QTest::newRow("two words") << "A B";
    }

    void textPath()
    {
        QFETCH(QString, text);
        KLTextHelper helper = Helper(text);
        A::CreateTextPath(helper);
        QVERIFY(!A::TextStale(helper));
        // Building the plain outline leaves the dense path stale, as that one is made in a
        // separate step from this outline.
        QVERIFY(A::DenseStale(helper));

        const QRectF rect = A::TextRect(helper);
        QCOMPARE(rect.topLeft(), QPointF(0, 0));
        QCOMPARE(A::TextPath(helper).boundingRect(), rect);

        // The outline is the glyphs' ink: the size of the tight box of the font
        // metrics, no taller than a line and no wider than the advance.
        const QFontMetricsF metrics(m_font);
        const QRectF tight = metrics.tightBoundingRect(text);
        QVERIFY2(std::fabs(rect.width() - tight.width()) <= 2.0,
                 qPrintable(QString("%1 vs %2").arg(rect.width()).arg(tight.width())));
        QVERIFY2(std::fabs(rect.height() - tight.height()) <= 2.0,
                 qPrintable(QString("%1 vs %2").arg(rect.height()).arg(tight.height())));
        QVERIFY(rect.height() <= metrics.height());
        QVERIFY(rect.width() <= metrics.horizontalAdvance(text));
        QVERIFY(rect.width() > metrics.horizontalAdvance(text) / 2);

        // The same glyph outlines as Qt lays out at the baseline origin, moved.
        QPainterPath reference;
        // Text added at (0, 0) has its baseline there, so the glyphs reach into negative y.
        // Subtracting the top-left corner of the bounds moves the ink to (0, 0), where the helper
        // keeps its outline. If the ink began at (3, -35), each point would move by (-3, 35).
        reference.addText(QPointF(0, 0), m_font, text);
        const QPointF shift = -reference.boundingRect().topLeft();
        CompareElements(A::TextPath(helper), Mapped(reference, [&](QPointF p) { return p + shift; }), 1e-9);
    }

    void emptyText()
    {
        KLTextHelper helper = Helper(QString());
        A::CreateHeavyTextPath(helper);
        QVERIFY(A::TextPath(helper).isEmpty());
        QCOMPARE(A::TextRect(helper), QRectF(0, 0, 0, 0));
        QVERIFY(A::DensePath(helper).isEmpty());
        QCOMPARE(A::DenseRect(helper), QRectF(0, 0, 0, 0));

        // Deformation values that would move any real outline. With no points there are no bounds
        // to derive an offset from, so the caller's (7, 9) has to come back unchanged.
        helper.SetStyle(1);
        helper.SetBend(80);
        helper.SetHDistortion(30);
        helper.SetVDistortion(30);
        QPointF offset(7, 9);
        QCOMPARE(A::Deformed(helper, offset).elementCount(), 0);
        QCOMPARE(offset, QPointF(7, 9));
    }

    void staleFlags()
    {
        KLTextHelper helper = Helper("Stale");
        QPointF offset;
        // Deforming builds whatever is stale on its own, so no create call is needed before it.
        // The two paths are then copied as a reference for the comparison after the setters.
        A::Deformed(helper, offset);
        QVERIFY(!A::TextStale(helper) && !A::DenseStale(helper));
        const QPainterPath text = A::TextPath(helper);
        const QPainterPath dense = A::DensePath(helper);

        helper.SetColor(Qt::blue);
        helper.SetStyle(1);
        helper.SetBend(70);
        helper.SetOrientation(true);
        helper.SetHDistortion(15);
        helper.SetVDistortion(15);
        helper.SetTransform(QMatrix4x4(QTransform::fromScale(2, 2)));
        helper.SetRenderMode(2);
        A::Deformed(helper, offset);
        QVERIFY(!A::TextStale(helper) && !A::DenseStale(helper));
        // The deformation worked on a copy: the stored outlines are untouched.
        QCOMPARE(A::TextPath(helper), text);
        QCOMPARE(A::DensePath(helper), dense);

        helper.SetText("Fresh");
        QVERIFY(A::TextStale(helper) && A::DenseStale(helper));
        // Building the dense path refreshes the outline it depends on and clears both flags. After
        // the font change below, CreateTextPath clears only its own flag, so the dense path stays
        // stale.
        A::CreateHeavyTextPath(helper);
        QVERIFY(!A::TextStale(helper) && !A::DenseStale(helper));
        helper.SetFont(QFont(m_font.family(), 20));
        QVERIFY(A::TextStale(helper) && A::DenseStale(helper));
        A::CreateTextPath(helper);
        QVERIFY(!A::TextStale(helper) && A::DenseStale(helper));
    }

    void densifySegment_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<QList<double>>("inserted"); // distances from the start
        QTest::newRow("shorter than the step") << 1.5 << QList<double>{};
        QTest::newRow("exactly the step") << 2.0 << QList<double>{};
        QTest::newRow("3.9") << 3.9 << QList<double>{};
        QTest::newRow("twice the step") << 4.0 << QList<double>{2.0};
        // The last piece keeps the remainder instead of becoming a short stub. A length of 5 holds
        // two whole steps but gets one new point at 2, leaving 3. A length of 11 holds five and
        // gets four, again leaving 3. For segments of at least one step, the number of new points
        // is the whole steps minus one.
        QTest::newRow("5") << 5.0 << QList<double>{2.0};
        QTest::newRow("11") << 11.0 << QList<double>{2.0, 4.0, 6.0, 8.0};
    }

    void densifySegment()
    {
        QFETCH(double, length);
        QFETCH(QList<double>, inserted);
        KLTextHelper helper(2.0f);
        // A diagonal 3-4-5 direction so both coordinates are split.
        const QPointF start(1, 2), direction(0.6, 0.8);
        const QPainterPath dense = A::PreparePath(helper, Polyline({start, start + length * direction}));

        QVector<QPointF> expected{start};
        for (double d : inserted)
            expected.append(start + d * direction);
        expected.append(start + length * direction);
        CompareElements(dense, expected, 1e-5);
        QCOMPARE(dense.elementAt(0).type, QPainterPath::MoveToElement);
    }

    void densifyKeepsShape()
    {
        KLTextHelper helper = Helper("Of Wisdom");
        A::CreateHeavyTextPath(helper);
        // A reference to the helper's stored path, not a copy. It stays comparable at the end of
        // the test only as long as no call in between rebuilds the dense path.
        const QPainterPath& dense = A::DensePath(helper);
        QCOMPARE(A::DenseRect(helper), dense.boundingRect());

        const float step = A::MaxSegmentLength(helper);
        const QList<QPolygonF> original = A::TextPath(helper).toSubpathPolygons();
        const QList<QPolygonF> result = dense.toSubpathPolygons();
        QCOMPARE(result.size(), original.size());
        // Counts the original segments that gained points. Without the check that it's above zero,
        // a densify step that added nothing would pass all the comparisons in the loop.
        int splitSegments = 0;
        for (int s = 0; s < original.size(); ++s) {
            const QPolygonF& o = original[s];
            const QPolygonF& d = result[s];
            QVERIFY(d.size() >= o.size());
            // Every original vertex is on the dense polygon, in order; every
            // point between two of them lies on their segment; no segment is as
            // long as two steps.
            int j = 0;
            for (int i = 0; i < o.size(); ++i) {
                if (i > 0) {
                    const int before = j;
                    // Walks the dense points until the next original vertex turns up, with j
                    // carrying on from one vertex to the next. That is what enforces the order,
                    // since a vertex found too early can't be matched again.
                    while (j < d.size() && d[j] != o[i]) {
                        QVERIFY(DistanceToSegment(d[j], o[i - 1], o[i]) < 1e-3);
                        ++j;
                    }
                    splitSegments += j > before ? 1 : 0;
                }
                // Guards the access to d[j] on the next line: if the vertex is missing, the walk
                // above stops with j equal to d.size().
                QVERIFY2(j < d.size(), "original vertex missing from the dense path");
                QCOMPARE(d[j], o[i]);
                if (j > 0)
                    QVERIFY(QVector2D(d[j] - d[j - 1]).length() < 2 * step + 1e-4);
                ++j;
            }
            // All dense points must have been used up, so nothing may follow the last original
            // vertex.
            QCOMPARE(j, d.size());
        }
        QVERIFY(splitSegments > 0);

        // The no-argument form replaces the outline by the same densified copy.
        A::PreparePath(helper);
        QCOMPARE(A::TextPath(helper), dense);
    }

    void flagWave_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<double>("bend");
        for (bool vertical : {false, true}) {
            const char* o = vertical ? "vertical" : "horizontal";
            for (double bend : {0.0, 50.0, 100.0, -35.0})
                QTest::addRow("%s bend %g", o, bend) << vertical << bend;
        }
    }

    void flagWave()
    {
        QFETCH(bool, vertical);
        QFETCH(double, bend);
        KLTextHelper helper;
        helper.SetOrientation(vertical);
        helper.SetBend(bend);

        // Short form: the box's integer bounds (10, 20, 101 x 41) give the centre
        // (60, 40), half length 50 (20 vertical) and amplitude base 20 (50).
        QPainterPath path = SampledBox();
        // Evaluated before the wave runs, because the wave moves the points and would change the
        // bounds that the centre and lengths come from.
        const QVector<QPointF> expected = Mapped(path, ShortWaveFormula(path, bend, vertical));
        A::Flag(helper, path);
        CompareElements(path, expected);
        if (bend == 0)
            CompareElements(path, Elements(SampledBox()), 0.0);

        // A bend of 100 swings the text by half its thickness a quarter period
        // from the centre.
        if (bend == 100.0) {
            // One point lying half of the half length before the centre, where the sine is -1.
            // Horizontally x = 60 - 25 moves y from 20 to 40, and vertically y = 40 - 10 moves x
            // from 10 to 60.
            QPainterPath point = vertical ? Polyline({QPointF(10, 40 - 10)}) : Polyline({QPointF(60 - 25, 20)});
            A::Flag(helper, point, QPointF(60, 40), vertical ? 20.0f : 50.0f, vertical ? 50.0 : 20.0);
            if (vertical)
                QCOMPARE(point.elementAt(0).x, 10.0 + 50.0);
            else
                QCOMPARE(point.elementAt(0).y, 20.0 + 20.0);
        }

        // Long form with explicit numbers, and a zero half length moving nothing.
        path = SampledBox();
        // The centre, half length and amplitude don't match the box at all, so the result is right
        // only if the long form uses the numbers it's given instead of the path's bounds.
        A::Flag(helper, path, QPointF(33, 44), 17.5f, 9.0);
        CompareElements(path, Mapped(SampledBox(), WaveFormula(bend, vertical, QPointF(33, 44), 17.5, 9.0)));
        path = SampledBox();
        A::Flag(helper, path, QPointF(33, 44), 0.0f, 9.0);
        CompareElements(path, Elements(SampledBox()), 0.0);
    }

    void distortion_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<float>("h");
        QTest::addColumn<float>("v");
        QTest::newRow("none") << 0 << 0.3f << 0.2f;
        QTest::newRow("along x") << 1 << 0.3f << 0.2f;
        QTest::newRow("along y") << 2 << 0.3f << 0.2f;
        QTest::newRow("both") << 3 << 0.3f << -0.25f;
        QTest::newRow("both zero") << 3 << 0.0f << 0.0f;
    }

    void distortion()
    {
        QFETCH(int, flags);
        QFETCH(float, h);
        QFETCH(float, v);
        const QPointF centre(60, 40);
        QPainterPath path = SampledBox();
        // The sizes are halves: 50 and 20 belong to the 100 x 40 box, and (60, 40) is its centre.
        A::Distortion(path, flags, 50.0f, 20.0f, h, v, centre);
        CompareElements(path, Mapped(SampledBox(), DistortionFormula(flags, 50.0f, 20.0f, h, v, centre)));
        if (flags == 0 || (h == 0 && v == 0))
            CompareElements(path, Elements(SampledBox()), 0.0);

        // Short form: half sizes and centre from the path's bounds.
        path = SampledBox();
        const QRectF b = path.boundingRect();
        // The expected values below cast the half sizes to float because the long form takes
        // floats. Plain doubles could differ by more than the tolerance for bounds that a float
        // can't hold exactly.
        A::Distortion(path, flags, h, v);
        CompareElements(path, Mapped(SampledBox(), DistortionFormula(flags, float(b.width() / 2),
                                                                     float(b.height() / 2), h, v, b.center())));
    }

    void distortionPerspective()
    {
        // Along x the height grows by (1 + h) at the right end and shrinks by
        // (1 - h) at the left; along y the width does so at the bottom and top.
        const float h = 0.3f, v = 0.2f;
        QPainterPath path = SampledBox();
        A::Distortion(path, 1, h, 0.0f);
        // Elements 10, 14, 24 and 0 are the corners of the box. With h = 0.3 the right edge grows
        // from 40 to 52 and the left edge shrinks to 28, while the x positions stay.
        QPointF rightTop = path.elementAt(10), rightBottom = path.elementAt(14);
        QPointF leftBottom = path.elementAt(24), leftTop = path.elementAt(0);
        QCOMPARE(rightTop.x(), 110.0);
        QVERIFY(qFuzzyCompare(rightBottom.y() - rightTop.y(), 40.0 * (1 + double(h))));
        QVERIFY(qFuzzyCompare(leftBottom.y() - leftTop.y(), 40.0 * (1 - double(h))));

        path = SampledBox();
        A::Distortion(path, 2, 0.0f, v);
        // With v = 0.2 the bottom edge, at dy = 20, widens from 100 to 120, and the top edge, at
        // dy = -20, narrows to 80.
        QVERIFY(qFuzzyCompare(path.elementAt(14).x - path.elementAt(24).x, 100.0 * (1 + double(v))));
        QVERIFY(qFuzzyCompare(path.elementAt(10).x - path.elementAt(0).x, 100.0 * (1 - double(v))));
    }

    void distortionDegenerate_data()
    {
        QTest::addColumn<QPolygonF>("points");
        QTest::newRow("zero width") << QPolygonF({QPointF(5, 0), QPointF(5, 10), QPointF(5, 30)});
        QTest::newRow("zero height") << QPolygonF({QPointF(0, 7), QPointF(12, 7), QPointF(40, 7)});
    }

    void distortionDegenerate()
    {
        // A zero extent leaves its half size below epsilon: that bit moves
        // nothing, the other still applies.
        QFETCH(QPolygonF, points);
        const QPainterPath path = Polyline(points);
        const QRectF b = path.boundingRect();
        // With zero width, dx is 0 for each point, so dividing by the half width would give 0 / 0
        // and turn y into NaN if the epsilon test didn't skip that bit. The second bit runs but
        // multiplies by dx = 0, so the formula expects x to stay 5. Zero height mirrors this.
        const bool zeroWidth = b.width() == 0;
        QPainterPath distorted = path;
        A::Distortion(distorted, 3, 0.4f, 0.4f);
        for (int i = 0; i < path.elementCount(); ++i) {
            if (zeroWidth)
                QCOMPARE(distorted.elementAt(i).y, path.elementAt(i).y);
            else
                QCOMPARE(distorted.elementAt(i).x, path.elementAt(i).x);
        }
        // The other coordinate still follows the written formula.
        CompareElements(distorted, Mapped(path, DistortionFormula(3, float(b.width() / 2), float(b.height() / 2),
                                                                  0.4f, 0.4f, b.center())));
    }

    void deformedTextPath_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<double>("bend");
        QTest::addColumn<double>("hDistortion");
        QTest::addColumn<double>("vDistortion");
        QTest::newRow("undeformed") << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("wave") << false << 60.0 << 0.0 << 0.0;
        QTest::newRow("distortions") << false << 0.0 << 25.0 << -40.0;
        QTest::newRow("all") << false << -80.0 << -30.0 << 35.0;
        QTest::newRow("vertical all") << true << 45.0 << 20.0 << 20.0;
    }

    void deformedTextPath()
    {
        QFETCH(bool, vertical);
        QFETCH(double, bend);
        QFETCH(double, hDistortion);
        QFETCH(double, vDistortion);
        KLTextHelper helper = Helper("Flag");
        helper.SetStyle(1);
        helper.SetOrientation(vertical);
        helper.SetBend(bend);
        helper.SetHDistortion(hDistortion);
        helper.SetVDistortion(vDistortion);

        QPointF offset(100, 200);
        const QPainterPath deformed = A::Deformed(helper, offset);
        const QPainterPath dense = A::DensePath(helper);
        QVERIFY(dense.elementCount() > A::TextPath(helper).elementCount());

        // Expected: the short wave over the dense path, then the distortion over
        // the waved bounds.
        const QVector<QPointF> wavePoints = Mapped(dense, ShortWaveFormula(dense, bend, vertical));
        QPainterPath wavedPath = dense;
        // Moving elements in place keeps their number and types, so the bounds below are those of
        // the same path in its waved shape.
        for (int i = 0; i < wavePoints.size(); ++i)
            wavedPath.setElementPositionAt(i, wavePoints[i].x(), wavePoints[i].y());
        const QRectF b = wavedPath.boundingRect();
        const QVector<QPointF> expected =
            Mapped(wavedPath, DistortionFormula(3, float(b.width() / 2), float(b.height() / 2),
                                                float(hDistortion / 100), float(vDistortion / 100), b.center()));
        CompareElements(deformed, expected, 1e-9);

        const QRectF d = deformed.boundingRect();
        // The offset absorbs the whole part of the outline's new top-left corner. A left edge at
        // -3.7 gives trunc(3.7) = 3 and an x of 97, while one at 2.5 gives trunc(-2.5) = -2 and an
        // x of 102. An undeformed outline starts at (0, 0) and leaves the offset alone.
        QCOMPARE(offset, QPointF(100 - std::trunc(0 - d.x()), 200 - std::trunc(0 - d.y())));
        if (bend == 0 && hDistortion == 0 && vDistortion == 0) {
            CompareElements(deformed, Elements(dense), 0.0);
            QCOMPARE(offset, QPointF(100, 200));
        } else {
            QVERIFY(deformed.boundingRect() != dense.boundingRect());
        }
    }

    void mapThroughTransform()
    {
        QPainterPath path = Polyline({QPointF(1, 2), QPointF(11, 2), QPointF(11, 7)});
        path.moveTo(20, 20);
        path.cubicTo(30, 0, 40, 40, 50, 20);
        // Chained QTransform calls act on a point in reverse: it is rotated first, then scaled,
        // then moved. So (1, 2) turns into (-2, 1), then (-4, 3), and ends at (1, 0).
        const QTransform t = QTransform::fromTranslate(5, -3).scale(2, 3).rotate(90);

        QPainterPath mapped, mappedWithRect;
        A::Map(path, t, mapped);
        A::MapWithRect(path, t, mappedWithRect);
        QCOMPARE(mappedWithRect, mapped);

        // Curves come out flattened into polygons, one per subpath.
        const QList<QPolygonF> polygons = path.toSubpathPolygons(t);
        QCOMPARE(mapped.toSubpathPolygons(), polygons);
        for (int i = 0; i < mapped.elementCount(); ++i)
            QVERIFY(mapped.elementAt(i).type != QPainterPath::CurveToElement);
        QCOMPARE(QPointF(mapped.elementAt(0)), t.map(QPointF(1, 2)));
        QCOMPARE(QPointF(mapped.elementAt(2)), t.map(QPointF(11, 7)));
        // Index 3 is the start of the second subpath, because the first has three straight points
        // and gains none when flattened. The number of points on the curve isn't fixed, so its end
        // is read from the last element.
        QCOMPARE(QPointF(mapped.elementAt(3)), t.map(QPointF(20, 20)));
        QCOMPARE(QPointF(mapped.elementAt(mapped.elementCount() - 1)), t.map(QPointF(50, 20)));

        QPainterPath empty;
        A::Map(QPainterPath(), t, empty);
        QVERIFY(empty.isEmpty());
    }

    void mapThroughTextTransform()
    {
        KLTextHelper helper = Helper("Map");
        A::CreateTextPath(helper);
        const QPainterPath text = A::TextPath(helper);
        const QRectF q = A::TextRect(helper);

        QMatrix4x4 matrix;
        // These calls also act in reverse order, so a point (x, y) ends at (40 - y / 2, 2x - 15).
        // For the text rectangle at the origin, the mapped top-left corner is (40 - height / 2,
        // -15), which gives the shift below something to remove.
        matrix.translate(40, -15);
        matrix.rotate(90, 0, 0, 1);
        matrix.scale(2, 0.5);
        helper.SetTransform(matrix);
        const QTransform t = matrix.toTransform();
        const QRectF r = t.mapRect(q);
        QVERIFY(r.topLeft() != QPointF(0, 0));

        // Shifted so the mapped rectangle starts at (0, 0).
        const QPainterPath shifted = A::Map(helper, text, q);
        // With QTransform's operator* the left factor is applied first, so the outline is mapped
        // and then moved. Swapping the factors would rotate and scale the shift as well.
        const QTransform shift = t * QTransform::fromTranslate(-r.x(), -r.y());
        QCOMPARE(shifted.toSubpathPolygons(), text.toSubpathPolygons(shift));
        QVERIFY(std::fabs(shifted.boundingRect().x()) < 1e-9 && std::fabs(shifted.boundingRect().y()) < 1e-9);
        QCOMPARE(QPointF(shifted.elementAt(0)), t.map(QPointF(text.elementAt(0))) - r.topLeft());

        QPointF offset(-1, -1);
        QCOMPARE(A::Map(helper, text, q, offset), shifted);
        const QPointF m = t.map(q.center());
        const QRectF b = shifted.boundingRect();
        // The mapped centre m is taken before the shift, whereas b holds the bounds after it,
        // close to (0, 0). The offset is the old centre's distance from the origin minus the
        // mapped centre's distance from the shifted corner.
        QCOMPARE(offset, QPointF(q.width() / 2 - (m.x() - b.x()), q.height() / 2 - (m.y() - b.y())));

        // Unshifted, with the mapped rectangle and its move reported.
        const QRectF moved = q.translated(7, 9);
        QCOMPARE(A::MapWithRect(helper, text, moved).toSubpathPolygons(), text.toSubpathPolygons(t));
        QRectF mappedRect;
        QPointF delta;
        const QPainterPath unshifted = A::MapWithRect(helper, text, moved, mappedRect, delta);
        QCOMPARE(unshifted.toSubpathPolygons(), text.toSubpathPolygons(t));
        QCOMPARE(mappedRect, t.mapRect(moved));
        QCOMPARE(delta, t.mapRect(moved).topLeft() - moved.topLeft());

        // The identity keeps the outline where it is.
        helper.SetTransform(QMatrix4x4());
        QPointF identityOffset;
        const QPainterPath same = A::Map(helper, text, q, identityOffset);
        QCOMPARE(same.toSubpathPolygons(), text.toSubpathPolygons());
        QCOMPARE(identityOffset, QPointF(0, 0));
    }
};

VARNEX_TEST_MAIN(TextPathTest)
#include "tst_textpath.moc"
