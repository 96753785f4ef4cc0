/*
 * Lets the user set an angle in whole degrees by pressing or dragging around the centre of a dial.
 * Mouse events are turned into a value by ValueAt and passed to QAbstractSlider::setValue, whose
 * change handling triggers the repaint; paintEvent then turns a circle with one radius to match.
 */
#include "KLAngleSlider.h"

#include "private/KLAngleSliderPrivate.h"

#include <QtCore/QLineF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

int KLAngleSliderPrivate::ValueAt(const QPoint& globalPosition) const
{
    const QPointF centre(q->width() * 0.5, q->height() * 0.5);
    const QPointF direction = QPointF(q->mapFromGlobal(globalPosition)) - centre;
    // angleTo counts counter-clockwise from the line pointing right, from 0 up to 360. Straight up
    // gives 90; straight down gives 270, which becomes -90 below; straight left gives -180.
    double angle = QLineF(0.0, 0.0, 1.0, 0.0).angleTo(QLineF(QPointF(0.0, 0.0), direction));
    if (angle >= 180.0)
        angle -= 360.0;
    // The fraction is cut towards zero: 90.7 becomes 90 and -90.7 becomes -90.
    return int(angle);
}

KLAngleSlider::KLAngleSlider(QWidget* parent)
    : QAbstractSlider(parent)
    , d(new KLAngleSliderPrivate(this))
{
    setRange(-180, 180);
}

KLAngleSlider::~KLAngleSlider()
{
    delete d;
}

void KLAngleSlider::SetBasePosition(double degrees)
{
    // The base is not part of the slider value, so no value change would repaint it.
    d->basePosition = degrees;
    update();
}

void KLAngleSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setValue(d->ValueAt(event->globalPos()));
}

void KLAngleSlider::mouseMoveEvent(QMouseEvent* event)
{
    // In a move event button() is empty; the held buttons are in buttons().
    if (event->buttons() & Qt::LeftButton)
        setValue(d->ValueAt(event->globalPos()));
}

void KLAngleSlider::paintEvent(QPaintEvent*)
{
    // Two pixels less, with the shift by one below, leave room for half the pen width on each
    // side.
    const double w = width() - 2;
    const double h = height() - 2;
    if (w <= 0 || h <= 0)
        return;
    QPainterPath path;
    path.addEllipse(QRectF(0.0, 0.0, w, h));
    path.moveTo(w / 2, h / 2);
    path.lineTo(w, h / 2);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(palette().brush(QPalette::Current, QPalette::Text), 2.0, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.translate(1.0, 1.0);
    painter.translate(w / 2, h / 2);
    // QPainter turns clockwise for positive angles while the value counts counter-clockwise, hence
    // the minus. With base 0 and value 90 the radius is turned by -90 and points up.
    painter.rotate(d->basePosition - value());
    painter.translate(-w / 2, -h / 2);
    painter.drawPath(path);
}
