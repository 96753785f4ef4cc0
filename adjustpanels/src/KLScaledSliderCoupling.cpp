#include "private/KLScaledSliderCoupling.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QSlider>

#include <cmath>

KLScaledSliderCoupling::KLScaledSliderCoupling(QSlider* slider, QDoubleSpinBox* spin, int scale, double notANumber)
    : m_slider(slider)
    , m_spin(spin)
    , m_scale(scale)
    , m_notANumber(notANumber)
{
}

int KLScaledSliderCoupling::PositionOf(double value) const
{
    const double position = std::trunc(value * m_scale + 0.001);
    // Only spin box values come here; the bounds keep a stray one defined.
    if (!(position > double(m_slider->minimum())))
        return m_slider->minimum();
    if (position > double(m_slider->maximum()))
        return m_slider->maximum();
    return int(position);
}

void KLScaledSliderCoupling::SliderFollowsSpin()
{
    const QSignalBlocker blocker(m_slider.data());
    m_slider->setValue(PositionOf(m_spin->value()));
}

void KLScaledSliderCoupling::SpinFollowsSlider(int position)
{
    m_spin->setValue(double(position) / m_scale);
}

void KLScaledSliderCoupling::Show(double value)
{
    const QSignalBlocker blocker(m_spin.data());
    m_spin->setValue(std::isnan(value) ? m_notANumber : value);
    m_slider->setValue(PositionOf(m_spin->value()));
}
