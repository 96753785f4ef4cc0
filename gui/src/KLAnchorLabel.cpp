/*
 * Draws a push button with an arrow whose direction follows from a type number and two reversal
 * flags. The setters compare, store and call Rebuild, which transforms one upward arrow in the
 * unit square into m_arrow; paintEvent then stretches that path over the widget. Because the path
 * is kept in unit coordinates, resizing needs no rebuild.
 */
#include "KLAnchorLabel.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygonF>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

namespace
{
// The arrow pointing up in the unit square.
QPainterPath AnchorUpArrow()
{
    QPainterPath path;
    path.addPolygon(QPolygonF({QPointF(0.35, 0.6), QPointF(0.5, 0.1), QPointF(0.65, 0.6), QPointF(0.55, 0.6),
                               QPointF(0.55, 0.9), QPointF(0.45, 0.9), QPointF(0.45, 0.6)}));
    path.closeSubpath();
    return path;
}

// A transformation about the centre of the unit square.
QTransform AnchorAboutCentre(const QTransform& transform)
{
    // Qt applies the left factor first: move the centre to the origin, transform, move back. With
    // a rotation of 90 degrees the tip (0.5, 0.1) becomes (0, -0.4), then (0.4, 0), then (0.9,
    // 0.5), so the arrow points right.
    return QTransform::fromTranslate(-0.5, -0.5) * transform * QTransform::fromTranslate(0.5, 0.5);
}

QTransform AnchorRotation(double degrees)
{
    QTransform transform;
    transform.rotate(degrees);
    return AnchorAboutCentre(transform);
}

QTransform AnchorMirror(double sx, double sy)
{
    return AnchorAboutCentre(QTransform::fromScale(sx, sy));
}
} // namespace

KLAnchorLabel::KLAnchorLabel(QWidget* parent, int type)
    : QWidget(parent)
    , m_type(type)
{
    Rebuild();
}

KLAnchorLabel::~KLAnchorLabel() = default;

void KLAnchorLabel::SetType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    Rebuild();
}

void KLAnchorLabel::SetHorizontal(bool horizontal)
{
    if (horizontal == m_horizontal)
        return;
    m_horizontal = horizontal;
    Rebuild();
}

void KLAnchorLabel::SetVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    Rebuild();
}

// Types 0 to 3 point right, left, down and up; 4 to 7 point down-right, up-left, down-left and
// up-right. The horizontal flag reverses 0 and 1, the vertical flag 2 and 3.
void KLAnchorLabel::Rebuild()
{
    const bool reversed = m_horizontal || m_vertical;
    const QTransform flipVertical = AnchorMirror(1.0, -1.0);
    const QTransform throughCentre = AnchorMirror(-1.0, -1.0);
    QTransform transform;
    switch (m_type) {
    case 0:
        transform = AnchorRotation(m_horizontal ? -90.0 : 90.0);
        break;
    case 1:
        transform = AnchorRotation(m_horizontal ? 90.0 : -90.0);
        break;
    case 2:
        transform = m_vertical ? QTransform() : flipVertical;
        break;
    case 3:
        transform = m_vertical ? flipVertical : QTransform();
        break;
    case 4:
        transform = AnchorRotation(135.0);
        break;
    case 5:
        transform = AnchorRotation(-45.0);
        break;
    case 6:
        transform = AnchorRotation(-135.0);
        break;
    case 7:
        transform = AnchorRotation(45.0);
        break;
    default:
        // Other numbers, such as the 8 used by KLAnchorSelection, leave a button without an arrow.
        // The early return still needs its own update to erase the old one.
        m_arrow = QPainterPath();
        update();
        return;
    }
    // A diagonal is reversed as a whole when either flag is set.
    if (m_type >= 4 && reversed)
        transform = transform * throughCentre;
    m_arrow = transform.map(AnchorUpArrow());
    update();
}

void KLAnchorLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget that took the press also gets the release when the pointer has left it, so
    // dragging off the button before letting go cancels the click.
    if (rect().contains(event->pos()))
        emit MouseClicked();
}

void KLAnchorLabel::enterEvent(QEvent* event)
{
    m_hovered = true;
    QWidget::enterEvent(event);
}

void KLAnchorLabel::leaveEvent(QEvent* event)
{
    m_hovered = false;
    QWidget::leaveEvent(event);
}

void KLAnchorLabel::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    option.initFrom(this);
    // m_hovered decides the hover look, overriding whatever initFrom put into the state.
    if (m_hovered)
        option.state |= QStyle::State_MouseOver;
    else
        option.state &= ~QStyle::State_MouseOver;
    QPainter painter(this);
    QStyle* widgetStyle = style() ? style() : QApplication::style();
    widgetStyle->drawControl(QStyle::CE_PushButton, &option, &painter, this);

    painter.setRenderHint(QPainter::Antialiasing, true);
    // A pen would be scaled along with the path below, and one unit then spans the whole widget.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().brush(QPalette::Current, QPalette::Text));
    // This must follow drawControl, which works in pixels. From here on (0, 0) to (1, 1) covers
    // the widget, so an oblong widget stretches the arrow.
    painter.scale(width(), height());
    painter.drawPath(m_arrow);
}
