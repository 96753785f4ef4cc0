// The outlines of the shape tools for one drag with the held Shift and Alt
// states: the shape rectangle (squares, centres, up-left drags, clicks), the
// rounded rectangle's radius, regular polygons and snapped lines.
#include "PathToolTestSupport.h"
#include "pathtoolsprivate/EllipsePathTool.h"
#include "pathtoolsprivate/LinePathTool.h"
#include "pathtoolsprivate/PolygonPathTool.h"
#include "pathtoolsprivate/RectanglePathTool.h"
#include "pathtoolsprivate/RoundRectanglePathTool.h"

#include <QtCore/QtMath>
#include <QtWidgets/QSpinBox>

namespace ShapeGeometryTest
{
// The corners of the rectangle from the top left, clockwise on screen, back
// to the first.
QPainterPath RectPath(const QRectF& rect)
{
    // The outline is compared point by point, so the starting corner and the direction of travel
    // matter as much as the shape itself.
    QPainterPath path;
    path.addPolygon(QPolygonF({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft(), rect.topLeft()}));
    return path;
}

// The regular polygon of n corners on the circle of radius r around the
// centre, the first at angle 0, each next one 360 / n degrees
// counter-clockwise on screen (y grows downwards), back to the first.
QPainterPath RegularPolygon(const QPointF& centre, double r, int n)
{
    // The path opens on the corner at angle 0, so the loop starts at 1 and its last pass only
    // closes the outline.
    QPainterPath path(centre + QPointF(r, 0));
    for (int k = 1; k <= n; ++k)
    {
        // The remainder turns the last step into angle 0 instead of 360, so the path closes on
        // exactly its first point without the rounding of a full turn. For 5 corners the angles
        // are 72, 144, 216, 288 and 0.
        const double a = qDegreesToRadians(360.0 * (k % n) / n);
        path.lineTo(centre + QPointF(r * std::cos(a), -r * std::sin(a)));
    }
    return path;
}

// The bounds of the outline of a line from the origin to `end`, `weight`
// wide with square caps (half the weight beyond each end).
QRectF LineBounds(const QPointF& end, double weight)
{
    // `end` must differ from the origin, as the direction is divided by the line's length. For an
    // end at (100, 0) and weight 20, `along` is (10, 0) and `normal` is (0, 10), which gives
    // bounds from (-10, -10) to (110, 10).
    const QLineF line(QPointF(0, 0), end);
    const QPointF along = QPointF(line.dx(), line.dy()) / line.length() * (weight / 2);
    const QPointF normal = QPointF(-along.y(), along.x());
    QPolygonF corners({-along + normal, end + along + normal, end + along - normal, -along - normal});
    return corners.boundingRect();
}

// The point at a distance from the origin, with angles counter-clockwise on screen. The sine is
// negated because y grows downwards: 30 degrees at length 100 is about (86.6, -50), up and to the
// right.
QPointF AtAngle(double degrees, double length)
{
    const double a = qDegreesToRadians(degrees);
    return QPointF(length * std::cos(a), -length * std::sin(a));
}

// Builds a tool by its kind and hands its ownership to the caller. The parameter is the corner
// radius, the number of sides or the line weight, and rectangle and ellipse ignore it. Any other
// kind gives the line tool.
std::unique_ptr<ShapePathToolBase> MakeShapeTool(const QString& kind, int parameter)
{
    std::unique_ptr<ShapePathToolBase> tool;
    if (kind == QLatin1String("rect"))
        tool.reset(new RectanglePathTool(nullptr));
    else if (kind == QLatin1String("ellipse"))
        tool.reset(new EllipsePathTool(nullptr));
    else if (kind == QLatin1String("rounded"))
    {
        // The spin box belongs to the concrete class, so the value is set before the tool is kept
        // under its base type.
        auto* rounded = new RoundRectanglePathTool(nullptr);
        rounded->GetRadiusSpin()->setValue(parameter);
        tool.reset(rounded);
    }
    else if (kind == QLatin1String("polygon"))
    {
        auto* polygon = new PolygonPathTool(nullptr);
        polygon->GetSidesSpin()->setValue(parameter);
        tool.reset(polygon);
    }
    else
    {
        auto* line = new LinePathTool(nullptr);
        line->GetWeightSpin()->setValue(parameter);
        tool.reset(line);
    }
    return tool;
}
} // namespace ShapeGeometryTest

using namespace ShapeGeometryTest;

// Each row of the table is one drag, and the tools are asked for its outline directly, with no
// view, mouse events or document involved.
class tst_ShapeGeometry : public QObject
{
    Q_OBJECT
private slots:
    void outline_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("alt");
        // Compared point by point, or (for lines) by bounds.
        QTest::addColumn<QPainterPath>("expected");
        QTest::addColumn<bool>("boundsOnly");

        // The drag from a to b is 30 wide and 10 high, so a square made from it has a side of 10.
        const QPointF a(10, 10), b(40, 20);
        QTest::newRow("rect plain") << "rect" << 0 << a << b << false << false << RectPath(QRectF(10, 10, 30, 10))
                                    << false;
        QTest::newRow("rect shift: square of the shorter side")
            << "rect" << 0 << a << b << true << false << RectPath(QRectF(10, 10, 10, 10)) << false;
        // With Alt the constrained side of 10 is the distance from the centre to each edge, so the
        // square runs from 0 to 20 on both axes.
        QTest::newRow("rect shift alt: square centred on the start")
            << "rect" << 0 << a << b << true << true << RectPath(QRectF(0, 0, 20, 20)) << false;
        // The whole drag is half the size here: 10 - 30 = -20 and 10 - 10 = 0 give the top left
        // corner, and the size doubles to 60 x 20.
        QTest::newRow("rect alt: centred on the start")
            << "rect" << 0 << a << b << false << true << RectPath(QRectF(-20, 0, 60, 20)) << false;
        // The points must still start at the top left and run clockwise, although the drag began
        // at the bottom right.
        QTest::newRow("rect up-left drag is normalised")
            << "rect" << 0 << b << a << false << false << RectPath(QRectF(10, 10, 30, 10)) << false;
        // The start (40, 20) stays a corner of the square, which grows from there towards the
        // pointer, up and left to (30, 10).
        QTest::newRow("rect up-left shift") << "rect" << 0 << b << a << true << false
                                            << RectPath(QRectF(30, 10, 10, 10)) << false;
        QTest::newRow("rect click: zero size") << "rect" << 0 << a << a << false << false
                                               << RectPath(QRectF(10, 10, 0, 0)) << false;
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, 20, 20));
        QTest::newRow("ellipse shift alt: circle around the start")
            << "ellipse" << 0 << a << b << true << true << circle << false;
        // Qt adds nothing to a path for an ellipse or rounded rectangle of zero size. The expected
        // outline of a click is therefore the collapsed rectangle, which still has points.
        QTest::newRow("ellipse click: zero size") << "ellipse" << 0 << a << a << false << false
                                                  << RectPath(QRectF(10, 10, 0, 0)) << false;
        QTest::newRow("rounded click: zero size") << "rounded" << 10 << a << a << false << false
                                                  << RectPath(QRectF(10, 10, 0, 0)) << false;
        // The radius is limited to half the shorter side: 12 / 2 = 6, below the 10 that was set.
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, 12, 40), 6, 6);
        QTest::newRow("rounded radius 10 on 12 x 40 uses 6")
            << "rounded" << 10 << QPointF(0, 0) << QPointF(12, 40) << false << false << rounded << false;
        QPainterPath fits;
        fits.addRoundedRect(QRectF(0, 0, 30, 40), 10, 10);
        QTest::newRow("rounded radius 10 fits 30 x 40")
            << "rounded" << 10 << QPointF(0, 0) << QPointF(30, 40) << false << false << fits << false;
        // The drag starts at the centre and ends on the first corner, so its length is the radius.
        QTest::newRow("polygon 5") << "polygon" << 5 << QPointF(0, 0) << QPointF(100, 0) << false << false
                                   << RegularPolygon(QPointF(0, 0), 100, 5) << false;
        QTest::newRow("polygon 7") << "polygon" << 7 << QPointF(0, 0) << QPointF(100, 0) << false << false
                                   << RegularPolygon(QPointF(0, 0), 100, 7) << false;
        // The corner dragged to 10 degrees snaps to the horizontal by projection, which shortens
        // the radius from 100 to about 98.5.
        QTest::newRow("polygon shift snaps the first corner")
            << "polygon" << 4 << QPointF(0, 0) << AtAngle(10, 100) << true << false
            << RegularPolygon(QPointF(0, 0), 100 * std::cos(qDegreesToRadians(10.0)), 4) << false;

        // Adds a row for a Shift drag of length 100 at the given angle, where `end` is the snapped
        // end point. The weight also becomes the tool's whole-number parameter, so it must have no
        // fraction.
        const auto line = [](double degrees, const QPointF& end, double weight) {
            QPainterPath bounds;
            bounds.addRect(LineBounds(end, weight));
            QTest::addRow("line shift at %g degrees", degrees)
                << "line" << int(weight) << QPointF(0, 0) << AtAngle(degrees, 100) << true << false << bounds << true;
        };
        const double c10 = 100 * std::cos(qDegreesToRadians(10.0));
        line(10, QPointF(c10, 0), 20);
        // At 30 degrees the diagonal is the target. Projecting (86.6, -50) onto it gives (86.6 +
        // 50) / 2, about 68.3 along each axis.
        const double d30 = (AtAngle(30, 100).x() - AtAngle(30, 100).y()) / 2;
        line(30, QPointF(d30, -d30), 20);
        // The left-hand diagonal ends at 147.5 degrees, not 157.5.
        const double d147 = (-AtAngle(147.4, 100).x() - AtAngle(147.4, 100).y()) / 2;
        line(147.4, QPointF(-d147, -d147), 20);
        // Just past the change of direction the line snaps to the horizontal instead, so only the
        // x of the dragged point, about -84.4, is kept.
        line(147.6, QPointF(AtAngle(147.6, 100).x(), 0), 20);
        line(150, QPointF(AtAngle(150, 100).x(), 0), 20);
        // Without Shift the line keeps its slope, so its square caps are tilted and widen the
        // bounds on both axes, to about 113.9 x 77.3.
        QPainterPath free;
        free.addRect(LineBounds(AtAngle(30, 100), 20));
        QTest::newRow("line without shift, weight 20")
            << "line" << 20 << QPointF(0, 0) << AtAngle(30, 100) << false << false << free << true;
    }
    void outline()
    {
        QFETCH(QString, kind);
        QFETCH(int, parameter);
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(bool, shift);
        QFETCH(bool, alt);
        QFETCH(QPainterPath, expected);
        QFETCH(bool, boundsOnly);
        std::unique_ptr<ShapePathToolBase> tool = MakeShapeTool(kind, parameter);
        // CreateShapePath takes only the two points, so the modifiers have to be set on the tool
        // first.
        tool->SetModifierState(shift, alt);
        const QPainterPath made = tool->CreateShapePath(start, end);
        QVERIFY(!made.isEmpty());
        // Bounds leave the number and order of a line's points open, and the tolerance absorbs the
        // rounding of the trigonometry on both sides.
        if (boundsOnly)
            QVERIFY2(PathToolTest::NearlyEqual(made.boundingRect(), expected.boundingRect(), 1e-4),
                     qPrintable(QStringLiteral("%1 %2 %3 %4")
                                    .arg(made.boundingRect().x())
                                    .arg(made.boundingRect().y())
                                    .arg(made.boundingRect().width())
                                    .arg(made.boundingRect().height())));
        else
            QCOMPARE(PathToolTest::PathPoints(made), PathToolTest::PathPoints(expected));
    }

    // Degenerate drags give nothing harmful: the polygon of a click keeps its
    // corners on the start, a line of no length has no outline.
    void degenerate()
    {
        const QPainterPath polygon = PolygonPathTool::PolygonPath(QPointF(5, 5), QPointF(5, 5), 5, true);
        for (const QPointF& point : PathToolTest::PathPoints(polygon))
            QCOMPARE(point, QPointF(5, 5));
        QVERIFY(LinePathTool::LinePath(QPointF(5, 5), QPointF(5, 5), 20, true).isEmpty());
        // Doubling 1e300 for a centred shape still fits a double, while squaring it, as a plain
        // length calculation would, overflows to infinity.
        const QRectF huge = RectanglePathTool::ShapeRect(QPointF(0, 0), QPointF(1e300, -1e300), true, true);
        QVERIFY(std::isfinite(huge.width()));
    }
};

VARNEX_TEST_MAIN(tst_ShapeGeometry)
#include "tst_shapegeometry.moc"
