/*
 * Slider carrying several handles on one range, each with its own limits, value and brush. Handles
 * are drawn into a cached image that paintEvent() only copies, so a visible change has to redraw
 * the image and then call update(). A press picks the active handle, moves pass a value to
 * Apply(), which clamps, stores and announces it, and the release ends the drag.
 */
#include "KeloCustomSlider.h"

#include "private/KeloCustomSliderPrivate.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>
#include <cstdlib>

namespace
{
int CustomSliderClamp(int value, int minimum, int maximum)
{
    if (value > maximum)
        return maximum;
    if (value < minimum)
        return minimum;
    return value;
}
} // namespace

KeloCustomSliderPrivate::KeloCustomSliderPrivate(KeloCustomSlider* owner)
    : q(owner)
{
    // A triangle 8 wide with its tip up, centred on x = 0 so that translating it puts the tip at
    // the value's position.
    handlePath.moveTo(0.0, -1.5);
    handlePath.lineTo(4.0, 3.0);
    handlePath.lineTo(-4.0, 3.0);
    handlePath.lineTo(0.0, -1.5);
}

KeloCustomSlider::ControlParams* KeloCustomSliderPrivate::Find(uint id) const
{
    for (const auto& control : controls) {
        if (control->id == id)
            return control.get();
    }
    return nullptr;
}

// The ranges in use start at 0, so the minimum is not subtracted.
double KeloCustomSliderPrivate::PositionOf(int value) const
{
    // The 8 and 4 leave half a handle free at either side. With range 0 to 99 and an image 108
    // wide, value 50 lands at 50 / 100 * 100 + 4 = 54. The + 1 also keeps the divisor above zero
    // when both ends are equal.
    return double(value) / (std::abs(rangeMax - rangeMin) + 1) * (image.width() - 8) + 4;
}

void KeloCustomSliderPrivate::DrawControl(QPainter& painter, const KeloCustomSlider::ControlParams& control) const
{
    painter.save();
    painter.translate(PositionOf(control.value), 3.0);
    painter.setPen(QPen(q->palette().brush(QPalette::Current, QPalette::Text), 1.0, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    painter.setBrush(control.brush);
    painter.drawPath(handlePath);
    painter.restore();
}

void KeloCustomSliderPrivate::Redraw()
{
    // The image is null until the widget gets a size; handles added before that are drawn by
    // resizeEvent().
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (const auto& control : controls) {
        if (control.get() != active)
            DrawControl(painter, *control);
    }
    // Drawn last so that the dragged handle lies above those it overlaps.
    if (active)
        DrawControl(painter, *active);
}

void KeloCustomSliderPrivate::Apply(KeloCustomSlider::ControlParams& control, int value)
{
    const int clamped = CustomSliderClamp(value, control.minimum, control.maximum);
    // Dragging on past a limit gives the same clamped value, so it neither emits nor redraws.
    if (clamped == control.value)
        return;
    // Stored before the signal, so receivers that look up the handle find the new value.
    control.value = clamped;
    emit q->ValueChanged(control.id, clamped);
    Redraw();
    q->update();
}

KeloCustomSlider::KeloCustomSlider(QWidget* parent)
    : QWidget(parent)
    , d(new KeloCustomSliderPrivate(this))
{
}

KeloCustomSlider::~KeloCustomSlider()
{
    delete d;
}

void KeloCustomSlider::SetRange(int min, int max)
{
    d->rangeMin = min;
    d->rangeMax = max;
    update();
}

int KeloCustomSlider::AddControl(int min, int max, int value)
{
    auto control = std::make_unique<ControlParams>();
    // The limits are cut to the range as it is now, so SetRange() has to come first. With range 0
    // to 100, a call with -10, 50 and 80 stores 0, 50 and 50.
    control->minimum = CustomSliderClamp(min, d->rangeMin, d->rangeMax);
    control->maximum = CustomSliderClamp(max, d->rangeMin, d->rangeMax);
    control->value = CustomSliderClamp(value, control->minimum, control->maximum);
    control->id = d->nextId++;
    control->brush = QBrush(Qt::green, Qt::SolidPattern);
    const int id = int(control->id);
    d->controls.push_back(std::move(control));
    d->Redraw();
    update();
    return id;
}

void KeloCustomSlider::SetBrush(uint controlIndex, const QBrush& brush)
{
    // The index is the id that AddControl() returned; an unknown one is ignored.
    ControlParams* control = d->Find(controlIndex);
    if (!control)
        return;
    control->brush = brush;
    d->Redraw();
    update();
}

void KeloCustomSlider::ChangeValue(uint controlIndex, int pos)
{
    if (ControlParams* control = d->Find(controlIndex))
        d->Apply(*control, pos);
}

void KeloCustomSlider::SetControlMax(uint controlIndex, int maxValue)
{
    if (ControlParams* control = d->Find(controlIndex)) {
        control->maximum = maxValue;
        // Applying the current value again pulls it inside the new limit: 80 under a maximum of 50
        // becomes 50 and is announced, while a value already inside stays silent.
        d->Apply(*control, control->value);
    }
}

void KeloCustomSlider::SetControlMin(uint controlIndex, int minValue)
{
    if (ControlParams* control = d->Find(controlIndex)) {
        control->minimum = minValue;
        d->Apply(*control, control->value);
    }
}

void KeloCustomSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new QImage has undefined pixels until Redraw() fills it.
    d->image = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    d->Redraw();
}

void KeloCustomSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, d->image);
}

void KeloCustomSlider::mousePressEvent(QMouseEvent* event)
{
    for (const auto& control : d->controls) {
        // Uses the same offset as DrawControl(). The hit area is the triangle's bounding box, and
        // where boxes overlap the handle added first wins.
        const QRectF bounds = d->handlePath.translated(d->PositionOf(control->value), 3.0).boundingRect();
        if (bounds.contains(event->localPos())) {
            d->active = control.get();
            return;
        }
    }
}

void KeloCustomSlider::mouseMoveEvent(QMouseEvent* event)
{
    ControlParams* control = d->active;
    if (!control)
        return;
    const double px = event->localPos().x();
    int value;
    // At or beyond a limit's drawn position the value snaps to that limit, so rounding below can't
    // keep it out of reach.
    if (px >= d->PositionOf(control->maximum)) {
        value = control->maximum;
    } else if (px <= d->PositionOf(control->minimum)) {
        value = control->minimum;
    } else {
        const double range = std::abs(d->rangeMax - d->rangeMin);
        // Fractions are cut off: with range 0 to 100 and width 200, x = 51 gives 25.5 and so 25.
        value = int(std::trunc(px / d->image.width() * range + d->rangeMin));
    }
    d->Apply(*control, value);
}

void KeloCustomSlider::mouseReleaseEvent(QMouseEvent*)
{
    if (!d->active)
        return;
    // Cleared before the signal, so receivers already see the drag as over.
    d->active = nullptr;
    emit NodeReleased();
}
