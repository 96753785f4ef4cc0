/*
 * Keeps one integer in step with a spin box, reporting the user's changes through EmitEdit and
 * staying silent for values set from code.
 */
#include "KLSingleValueFilterWidget.h"

#include <QtWidgets/QSpinBox>

KLSingleValueFilterWidget::KLSingleValueFilterWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLFilterRecordWidget(dialog, parent, flags)
{
}

KLSingleValueFilterWidget::~KLSingleValueFilterWidget() = default;

void KLSingleValueFilterWidget::Attach(QSpinBox* spin, int value)
{
    // Must come before ShowValue, which uses the box unchecked, and only once, or a single change
    // would reach OnRadiusChanged twice.
    m_spin = spin;
    m_value = value;
    Connect();
}

int KLSingleValueFilterWidget::Value() const
{
    return m_value;
}

void KLSingleValueFilterWidget::ShowValue(int value)
{
    // With the slot connected, setValue would report a value from code as an edit.
    Disconnect();
    m_value = value;
    m_spin->setValue(value);
    Connect();
}

void KLSingleValueFilterWidget::OnRadiusChanged(int value)
{
    m_value = value;
    EmitEdit();
}

void KLSingleValueFilterWidget::Connect()
{
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLSingleValueFilterWidget::OnRadiusChanged);
}

void KLSingleValueFilterWidget::Disconnect()
{
    disconnect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLSingleValueFilterWidget::OnRadiusChanged);
}
