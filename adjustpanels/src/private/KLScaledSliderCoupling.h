#pragma once
// A slider that shows a double spin box's value in whole steps of 1/scale
// (gamma in hundredths, exposure and offset in ten-thousandths). The spin box
// holds the value; the slider follows it without writing back, and a moved
// slider sets the spin box, whose own change signal then reaches the widget.
//
// Position of a value x: x * scale + 0.001 truncated toward zero (2.3 gives
// 230 although 2.3 * 100 lies just below it; -0.25 gives -2499). Positions
// are always taken from the value the spin box kept, which lies within its
// range, so no stored double (NaN, infinities, 1e300) is ever turned into an
// int outside the slider's range.

#include <QtCore/QPointer>

class QDoubleSpinBox;
class QSlider;

class KLScaledSliderCoupling
{
public:
    // notANumber: the value that a NaN given to Show stands for, the one the
    // transformation would take instead.
    KLScaledSliderCoupling(QSlider* slider, QDoubleSpinBox* spin, int scale, double notANumber);

    int PositionOf(double value) const;

    // The spin box changed: the slider takes the position of its value with
    // its signals blocked, so it does not write back.
    void SliderFollowsSpin();
    // The slider moved: the spin box takes position / scale.
    void SpinFollowsSlider(int position);
    // A value given from outside, shown without any change signal of the spin
    // box: the spin box clamps and rounds it, and the slider takes the
    // position of what the spin box kept; the slider's own signal still
    // reaches its slot, which hands its position back to the blocked spin box
    // (so a negative value ends one step nearer zero).
    void Show(double value);

private:
    QPointer<QSlider> m_slider;
    QPointer<QDoubleSpinBox> m_spin;
    int m_scale;
    double m_notANumber;
};
