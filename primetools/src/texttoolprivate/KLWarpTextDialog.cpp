/*
 * Edits one TextDeformation through paired controls, with the spin boxes as the path to the stored
 * amounts. A slider move only sets its spin box; the spin box's change then stores the field, sets
 * the slider and emits DeformationChanged. The loop between the two ends because Qt's controls
 * stay silent when given the value they already hold. Loading a value runs through the same slots,
 * so SetDeformation stores the whole value last.
 */
#include "KLWarpTextDialog.h"

#include "ui_WarpTextDialog.h"

#include <QtWidgets/QLayout>

#include <cmath>

namespace
{
// A spin box value stored in its field; the slider follows in hundredths.
void WarpAmountChanged(double value, double& field, QSlider* slider)
{
    field = value;
    // Rounding matters because 0.29 * 100.0 comes out just below 29: plain truncation would put
    // the slider at 28, and the slider would then write 0.28 back into the spin box.
    slider->setValue(int(std::lround(value * 100.0)));
}

// What a spin box can show of a stored amount: a non-finite one shows as 0.
double WarpShownAmount(double value)
{
    return std::isfinite(value) ? value : 0.0;
}
} // namespace

KLWarpTextDialog::KLWarpTextDialog(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_form(new Ui::WarpTextDialog)
{
    m_form->setupUi(Content());
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_form->m_pStyle, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KLWarpTextDialog::OnStyleChanged);
    connect(m_form->m_pHorizontal, &QRadioButton::toggled, this, &KLWarpTextDialog::OnHorizontalToggled);
    connect(m_form->m_pVertical, &QRadioButton::toggled, this, &KLWarpTextDialog::OnVerticalToggled);
    connect(m_form->m_pBend, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&KLWarpTextDialog::OnBendChanged));
    connect(m_form->m_pBendSldr, &QSlider::valueChanged, this, qOverload<int>(&KLWarpTextDialog::OnBendChanged));
    connect(m_form->m_pHDistortion, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&KLWarpTextDialog::OnHDistortionChanged));
    connect(m_form->m_pHDistortionSldr, &QSlider::valueChanged, this,
            qOverload<int>(&KLWarpTextDialog::OnHDistortionChanged));
    connect(m_form->m_pVDistortion, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&KLWarpTextDialog::OnVDistortionChanged));
    connect(m_form->m_pVDistortionSldr, &QSlider::valueChanged, this,
            qOverload<int>(&KLWarpTextDialog::OnVDistortionChanged));
    connect(m_form->m_pOk, &QPushButton::clicked, this, &KLDialog::Accept);
    connect(m_form->m_pCancel, &QPushButton::clicked, this, &KLDialog::Reject);

    // The position in the list is the style number that is stored, so None must stay at 0 and Flag
    // at 1.
    m_form->m_pStyle->addItem(tr("None"));
    m_form->m_pStyle->addItem(tr("Flag"));
}

KLWarpTextDialog::~KLWarpTextDialog() = default;

void KLWarpTextDialog::SetDeformation(const TextDeformation& value)
{
    m_form->m_pStyle->setCurrentIndex(value.style);
    if (value.orientation)
        m_form->m_pVertical->setChecked(true);
    else
        m_form->m_pHorizontal->setChecked(true);
    m_form->m_pBend->setValue(WarpShownAmount(value.bend));
    m_form->m_pHDistortion->setValue(WarpShownAmount(value.hDistortion));
    m_form->m_pVDistortion->setValue(WarpShownAmount(value.vDistortion));
    // Stored last, over whatever the slots wrote while the controls were being set: a bend of NaN
    // shows as 0 in the spin box, yet GetDeformation still returns NaN.
    m_deformation = value;
}

TextDeformation KLWarpTextDialog::GetDeformation() const
{
    return m_deformation;
}

void KLWarpTextDialog::OnStyleChanged(int index)
{
    // A combo box with no current entry reports -1, which is stored as 0, no warp.
    m_deformation.style = qBound(0, index, 1);
    emit DeformationChanged();
}

void KLWarpTextDialog::OnHorizontalToggled(bool on)
{
    // Switching orientation toggles one button off and the other on; acting only on the latter
    // gives one signal for each switch.
    if (!on)
        return;
    m_deformation.orientation = false;
    emit DeformationChanged();
}

void KLWarpTextDialog::OnVerticalToggled(bool on)
{
    if (!on)
        return;
    m_deformation.orientation = true;
    emit DeformationChanged();
}

void KLWarpTextDialog::OnBendChanged(double value)
{
    WarpAmountChanged(value, m_deformation.bend, m_form->m_pBendSldr);
    emit DeformationChanged();
}

void KLWarpTextDialog::OnBendChanged(int position)
{
    // Position 37 becomes 0.37; the double overload stores it and sends 37 back to the slider,
    // which already stands there.
    m_form->m_pBend->setValue(position / 100.0);
}

void KLWarpTextDialog::OnHDistortionChanged(double value)
{
    WarpAmountChanged(value, m_deformation.hDistortion, m_form->m_pHDistortionSldr);
    emit DeformationChanged();
}

void KLWarpTextDialog::OnHDistortionChanged(int position)
{
    m_form->m_pHDistortion->setValue(position / 100.0);
}

void KLWarpTextDialog::OnVDistortionChanged(double value)
{
    WarpAmountChanged(value, m_deformation.vDistortion, m_form->m_pVDistortionSldr);
    emit DeformationChanged();
}

void KLWarpTextDialog::OnVDistortionChanged(int position)
{
    m_form->m_pVDistortion->setValue(position / 100.0);
}
