/*
 * Panel for choosing the selection shape and its options. The six shape buttons lead through their
 * slots to OnShape, which reports the type and enables or disables the style controls; the style
 * combo box separately decides which of the two size pairs is visible. Mode and feather changes
 * are passed straight on as signals, while style, sizes, corner radius and autoscrolling are only
 * read through the getters. The numbers 1 to 6 for the shapes appear both in GetSelectionType and
 * in the slots and must stay in step.
 */
#include "VNSelectionWidget.h"

#include "KLCommonComboBox.h"
#include "private/SelectionWidgetForm.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

VNSelectionWidget::VNSelectionWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_form(new Ui::SelectionWidget)
{
    m_form->setupUi(this);
    // The combo box is not connected yet and emits nothing for its starting index, so the
    // visibility of the size pairs is set up by hand.
    OnStyleChanged(m_form->m_pStyleCombo->currentIndex());

    // A shape that the form has already checked is not announced by TypeChanged; GetSelectionType
    // reports it.
    connect(m_form->m_pRectSel, &QPushButton::toggled, this, &VNSelectionWidget::OnRect);
    connect(m_form->m_pEllipseSel, &QPushButton::toggled, this, &VNSelectionWidget::OnEllipse);
    connect(m_form->m_pLassoSel, &QPushButton::toggled, this, &VNSelectionWidget::OnLasso);
    connect(m_form->m_pPolygonSel, &QPushButton::toggled, this, &VNSelectionWidget::OnPolygon);
    connect(m_form->m_pVerticalSel, &QPushButton::toggled, this, &VNSelectionWidget::OnVertical);
    connect(m_form->m_pHorizontalSel, &QPushButton::toggled, this, &VNSelectionWidget::OnHorizontal);
    connect(m_form->m_pStyleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VNSelectionWidget::OnStyleChanged);
    // A signal connected to a signal: the index of the combo box is the mode itself.
    connect(m_form->m_pModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VNSelectionWidget::ModeChanged);
    connect(m_form->m_pFeatherSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &VNSelectionWidget::FeatherChanged);
}

VNSelectionWidget::~VNSelectionWidget()
{
    delete m_form;
}

int VNSelectionWidget::GetSelectionType() const
{
    // The order gives the type: a checked lasso button is at i = 2 and returns 3, the number
    // OnLasso emits.
    const QPushButton* buttons[] = {m_form->m_pRectSel,    m_form->m_pEllipseSel,  m_form->m_pLassoSel,
                                    m_form->m_pPolygonSel, m_form->m_pVerticalSel, m_form->m_pHorizontalSel};
    for (int i = 0; i < 6; ++i)
    {
        if (buttons[i]->isChecked())
            return i + 1;
    }
    // Reached only if no button is checked; 0 is not the number of a shape.
    return 0;
}

void VNSelectionWidget::SelectRect()
{
    // Works like a click: the toggle runs OnRect, which emits TypeChanged. If the button is
    // already checked, nothing is emitted. The other Select methods behave the same way.
    m_form->m_pRectSel->setChecked(true);
}

void VNSelectionWidget::SelectEllipse()
{
    m_form->m_pEllipseSel->setChecked(true);
}

void VNSelectionWidget::SelectLasso()
{
    m_form->m_pLassoSel->setChecked(true);
}

void VNSelectionWidget::SelectPolygon()
{
    m_form->m_pPolygonSel->setChecked(true);
}

void VNSelectionWidget::SelectVertical()
{
    m_form->m_pVerticalSel->setChecked(true);
}

void VNSelectionWidget::SelectHorizontal()
{
    m_form->m_pHorizontalSel->setChecked(true);
}

VNSelectionWidget::StyleType VNSelectionWidget::GetStyleType() const
{
    // The items of the combo box must stand in the order of StyleType, since the index is cast
    // directly.
    return StyleType(m_form->m_pStyleCombo->currentIndex());
}

void VNSelectionWidget::SetStyleType(StyleType type)
{
    // A change of index also runs OnStyleChanged, which swaps the visible size pair.
    m_form->m_pStyleCombo->setCurrentIndex(int(type));
}

QSize VNSelectionWidget::GetFixedSize() const
{
    // Returned whatever the style is, even while the two boxes are hidden, so callers have to
    // check GetStyleType first.
    return QSize(m_form->m_pSizeSpinW->value(), m_form->m_pSizeSpinH->value());
}

void VNSelectionWidget::SetFixedSize(const QSize& size)
{
    // Width and height are clamped separately, each to the range of its own box, so an oversized
    // value may come back with another aspect ratio.
    m_form->m_pSizeSpinW->setValue(size.width());
    m_form->m_pSizeSpinH->setValue(size.height());
}

QSize VNSelectionWidget::GetProportionalSize() const
{
    // The two numbers are the sides of a ratio, kept in boxes of their own, so switching the style
    // does not overwrite the fixed size.
    return QSize(m_form->m_pProportionSpinW->value(), m_form->m_pProportionSpinH->value());
}

void VNSelectionWidget::SetProportionalSize(const QSize& size)
{
    m_form->m_pProportionSpinW->setValue(size.width());
    m_form->m_pProportionSpinH->setValue(size.height());
}

int VNSelectionWidget::GetCornerRadius() const
{
    return m_form->m_pCornersSpin->value();
}

void VNSelectionWidget::SetCornerRadius(int radius)
{
    m_form->m_pCornersSpin->setValue(radius);
}

bool VNSelectionWidget::GetAutoscrolling() const
{
    return m_form->m_pAutoscrollChb->isChecked();
}

void VNSelectionWidget::SetAutoscrolling(bool on)
{
    m_form->m_pAutoscrollChb->setChecked(on);
}

void VNSelectionWidget::SetMode(int mode)
{
    // If this changes the index, ModeChanged is emitted, just as for a choice by the user.
    m_form->m_pModeCombo->setCurrentIndex(mode);
}

void VNSelectionWidget::SetFeather(int feather)
{
    m_form->m_pFeatherSpin->setValue(feather);
}

void VNSelectionWidget::OnShape(bool checked, int type, bool styled)
{
    // The button losing its check does nothing.
    if (!checked)
        return;
    // Sent before the style controls are updated, so a directly connected receiver still finds
    // them in their previous enabled state.
    emit TypeChanged(type);
    EnableStypeOptions(styled);
}

void VNSelectionWidget::OnRect(bool checked)
{
    // Rectangle and ellipse pass true for the style controls; the other four shapes pass false.
    OnShape(checked, 1, true);
}

void VNSelectionWidget::OnEllipse(bool checked)
{
    OnShape(checked, 2, true);
}

void VNSelectionWidget::OnLasso(bool checked)
{
    OnShape(checked, 3, false);
}

void VNSelectionWidget::OnPolygon(bool checked)
{
    OnShape(checked, 4, false);
}

void VNSelectionWidget::OnVertical(bool checked)
{
    OnShape(checked, 5, false);
}

void VNSelectionWidget::OnHorizontal(bool checked)
{
    OnShape(checked, 6, false);
}

// Changes only the enabled state, never the visibility. The hidden size pair is included, so it is
// already in the right state when a change of style shows it.
void VNSelectionWidget::EnableStypeOptions(bool enable)
{
    // Style and sizes apply only to rectangles and ellipses.
    for (QWidget* widget : {static_cast<QWidget*>(m_form->m_pStyleLabel), static_cast<QWidget*>(m_form->m_pStyleCombo),
                            static_cast<QWidget*>(m_form->m_pProportionLabel),
                            static_cast<QWidget*>(m_form->m_pProportionSpinW),
                            static_cast<QWidget*>(m_form->m_pXProportionLabel),
                            static_cast<QWidget*>(m_form->m_pProportionSpinH),
                            static_cast<QWidget*>(m_form->m_pSizeLabel), static_cast<QWidget*>(m_form->m_pSizeSpinW),
                            static_cast<QWidget*>(m_form->m_pXSizeLabel), static_cast<QWidget*>(m_form->m_pSizeSpinH)})
        widget->setEnabled(enable);
}

void VNSelectionWidget::OnStyleChanged(int index)
{
    const bool proportion = index == 1;
    // Index 0 hides both pairs and 1 shows the proportion; any other index shows the fixed size,
    // so the two pairs are never visible together.
    const bool size = index != 0 && index != 1;
    // The casts give the list one element type, which a braced list in a range-based for needs.
    for (QWidget* widget : {static_cast<QWidget*>(m_form->m_pProportionLabel),
                            static_cast<QWidget*>(m_form->m_pProportionSpinW),
                            static_cast<QWidget*>(m_form->m_pXProportionLabel),
                            static_cast<QWidget*>(m_form->m_pProportionSpinH)})
        widget->setVisible(proportion);
    for (QWidget* widget : {static_cast<QWidget*>(m_form->m_pSizeLabel), static_cast<QWidget*>(m_form->m_pSizeSpinW),
                            static_cast<QWidget*>(m_form->m_pXSizeLabel), static_cast<QWidget*>(m_form->m_pSizeSpinH)})
        widget->setVisible(size);
}
