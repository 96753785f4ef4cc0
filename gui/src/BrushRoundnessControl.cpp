/*
 * Lets the user set an angle and a roundness by dragging on a drawn ellipse. Painting and mouse
 * handling build the same RoundnessGeometry from the widget size and the two values, so the
 * handles are hit where they are drawn. A press on either handle starts a roundness drag; a press
 * elsewhere, and the moves after it, turn the figure through AngleFrom.
 */
#include "BrushRoundnessControl.h"

#include <QtCore/QLineF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace
{
// The figure of the control for its size, angle and roundness.
struct RoundnessGeometry
{
    // Lays the figure out unrotated and leaves the turning to transform. For a 100 by 100 widget
    // and roundness 50, margin is 10, diameter 80 and off 20, so the ellipse is 80 wide and 40
    // high with its corner at (10, 30).
    RoundnessGeometry(const QRect& rect, int angle, int roundness)
    {
        const double w = rect.width();
        const double h = rect.height();
        center = QPointF(w * 0.5, h * 0.5);
        side = qMin(w, h);
        margin = side * 0.1;
        square = QRectF(center.x() - side * 0.5, center.y() - side * 0.5, side, side);
        diameter = side - 2 * margin;
        const double off = diameter * 0.5 * (100 - roundness) / 100.0;
        ellipse = QRectF(square.x() + margin, square.y() + margin + off, diameter, diameter - 2 * off);
        // A point passes these in reverse order: centre to origin, turn, and back. The angle is
        // negated because Qt turns clockwise for positive values, while angles here grow
        // counter-clockwise, as in QLineF::angleTo.
        transform.translate(center.x(), center.y());
        transform.rotate(-angle, Qt::ZAxis);
        transform.translate(-center.x(), -center.y());
    }

    QPointF TopHandle() const { return QPointF(center.x(), ellipse.top()); }
    QPointF BottomHandle() const { return QPointF(center.x(), ellipse.bottom()); }

    QPointF center;
    double side;
    double margin;
    QRectF square;
    double diameter;
    QRectF ellipse;
    QTransform transform;
};

bool RoundnessInCircle(const QPointF& point, const QPointF& center, double radius)
{
    return QLineF(point, center).length() <= radius;
}
} // namespace

BrushRoundnessControl::BrushRoundnessControl(QWidget* parent)
    : QWidget(parent)
{
}

int BrushRoundnessControl::GetAngle() const
{
    return angle;
}

int BrushRoundnessControl::GetRoundness() const
{
    return roundness;
}

void BrushRoundnessControl::SetAngle(int value)
{
    value = qBound(-180, value, 180);
    if (value == angle)
        return;
    // Stored before the signal, so a slot that sets the same value again stops at the comparison
    // above.
    angle = value;
    update();
    emit AngleChanged(angle);
}

void BrushRoundnessControl::SetRoundness(int value)
{
    value = qBound(0, value, 100);
    if (value == roundness)
        return;
    roundness = value;
    update();
    emit RoundnessChanged(roundness);
}

void BrushRoundnessControl::mousePressEvent(QMouseEvent* event)
{
    draggingHandle = false;
    const RoundnessGeometry g(rect(), angle, roundness);
    // Mapping the mouse back into the unrotated figure puts both handles on the vertical axis; a
    // rotation keeps lengths, so the reach of 3 pixels holds at every angle.
    const QPointF mapped = g.transform.inverted().map(QPointF(event->pos()));
    if (RoundnessInCircle(mapped, g.TopHandle(), 3) || RoundnessInCircle(mapped, g.BottomHandle(), 3))
    {
        draggingHandle = true;
        return;
    }
    AngleFrom(event->pos());
}

void BrushRoundnessControl::mouseReleaseEvent(QMouseEvent*)
{
    draggingHandle = false;
}

void BrushRoundnessControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!draggingHandle)
    {
        AngleFrom(event->pos());
        return;
    }
    const RoundnessGeometry g(rect(), angle, roundness);
    const QPointF mapped = g.transform.inverted().map(QPointF(event->pos()));
    // The vertical distance from the centre as a percentage of the radius: with diameter 80, a
    // pointer 30 above or below the centre gives 75, and anything beyond 40 stays at 100. Sideways
    // movement has no effect, and a widget without area gives 0 instead of a division by zero.
    const int value = g.diameter > 0 ? qMin(100, int(std::abs(g.center.y() - mapped.y()) / (g.diameter * 0.5) * 100)) : 0;
    const bool changed = value != roundness;
    roundness = value;
    update();
    if (changed)
        emit RoundnessChanged(roundness);
}

void BrushRoundnessControl::paintEvent(QPaintEvent*)
{
    const RoundnessGeometry g(rect(), angle, roundness);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(g.transform);
    const QBrush text = palette().brush(QPalette::Text);
    painter.setPen(QPen(text, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(g.ellipse);
    const double right = g.square.x() + g.side;
    painter.drawLine(QPointF(g.square.left(), g.center.y()), QPointF(right, g.center.y()));
    // These two strokes make an arrow head at the right end of the axis, which marks the direction
    // of the angle.
    painter.drawLine(QPointF(right, g.center.y()), QPointF(right - 0.04 * g.side, g.center.y() - 0.02 * g.side));
    painter.drawLine(QPointF(right, g.center.y()), QPointF(right - 0.04 * g.side, g.center.y() + 0.02 * g.side));
    painter.drawLine(QPointF(g.center.x(), g.ellipse.top() - g.margin), QPointF(g.center.x(), g.ellipse.bottom() + g.margin));
    painter.setBrush(text);
    painter.drawEllipse(QRectF(g.center.x() - 2, g.ellipse.top() - 2, 4, 4));
    painter.drawEllipse(QRectF(g.center.x() - 2, g.ellipse.bottom() - 2, 4, 4));
}

void BrushRoundnessControl::AngleFrom(const QPointF& position)
{
    const RoundnessGeometry g(rect(), angle, roundness);
    // Counter-clockwise degrees from the rightward axis, from 0 up to 360. The fraction is cut off
    // and the upper half folded to negative values: 270.6 becomes 270 and then -90, while 180
    // stays, so the result lies between -179 and 180.
    const double a = QLineF(g.center, g.center + QPointF(1, 0)).angleTo(QLineF(g.center, position));
    int value = int(a);
    if (value > 180)
        value -= 360;
    angle = value;
    update();
    // Every press and move reports, also when the angle stays.
    emit AngleChanged(angle);
}
