/*
 * Forwards widgets and actions, with their positions unchanged, to the container inside the
 * generated form. The form struct is freed here, while the widgets it sets up are children of this
 * widget.
 */
#include "KLExportActionContainer.h"

#include "KLToolBarContainer.h"
#include "ui_KLExportActionContainer.h"

KLExportActionContainer::KLExportActionContainer(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pForm(new Ui::ExportActionContainer)
{
    m_pForm->setupUi(this);
}

KLExportActionContainer::~KLExportActionContainer()
{
    delete m_pForm;
}

void KLExportActionContainer::AddWidget(QWidget* widget, int position)
{
    m_pForm->m_pExportContainer->AddWidget(widget, position);
}

void KLExportActionContainer::AddAction(QAction* action, int position)
{
    m_pForm->m_pExportContainer->AddAction(action, position);
}
