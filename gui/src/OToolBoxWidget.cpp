#include "OToolBoxWidget.h"

#include "OToolBoxButton.h"

#include <QtWidgets/QGridLayout>

OToolBoxWidget* OToolBoxWidget::m_pInstance = nullptr;

OToolBoxWidget::OToolBoxWidget(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

// A panel deleted with its parent leaves no dangling instance behind.
OToolBoxWidget::~OToolBoxWidget()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void OToolBoxWidget::InitInstance(QWidget* parent)
{
    if (!m_pInstance)
        m_pInstance = new OToolBoxWidget(parent);
}

OToolBoxWidget* OToolBoxWidget::GetInstance()
{
    return m_pInstance;
}

void OToolBoxWidget::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

void OToolBoxWidget::AddToolButton(OToolBoxButton* button, int position)
{
    if (!button || position < 0)
        return;
    m_layout->addWidget(button, position / 2, position % 2);
}

void OToolBoxWidget::RemoveButton(OToolBoxButton*)
{
}
