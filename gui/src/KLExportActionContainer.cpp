#include "KLExportActionContainer.h"

#include "KLToolBarContainer.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

KLExportActionContainer::KLExportActionContainer(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pExportContainer(new KLToolBarContainer(this))
{
    m_pExportContainer->setObjectName(QStringLiteral("m_pExportContainer"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(this));
    layout->addWidget(m_pExportContainer);
}

void KLExportActionContainer::AddWidget(QWidget* widget, int position)
{
    m_pExportContainer->AddWidget(widget, position);
}

void KLExportActionContainer::AddAction(QAction* action, int position)
{
    m_pExportContainer->AddAction(action, position);
}
