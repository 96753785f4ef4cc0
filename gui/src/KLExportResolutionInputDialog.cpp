/*
 * Dialog that asks for a width and a height. Ok and Cancel lead to KLDialog's Accept and Reject,
 * and the size constraint holds the window at its layout's preferred size. GetResolution reads
 * whatever the fields contain, so callers check the result of Exec first.
 */
#include "KLExportResolutionInputDialog.h"

#include "ui_KLExportResolutionInputDialog.h"

#include <QtWidgets/QLayout>

KLExportResolutionInputDialog::KLExportResolutionInputDialog(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_pForm(new Ui::ExportResolution)
{
    m_pForm->setupUi(Content());
    connect(m_pForm->m_pOk, &QPushButton::clicked, this, &KLDialog::Accept);
    connect(m_pForm->m_pCancel, &QPushButton::clicked, this, &KLDialog::Reject);
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KLExportResolutionInputDialog::~KLExportResolutionInputDialog()
{
    delete m_pForm;
}

QSize KLExportResolutionInputDialog::GetResolution() const
{
    return QSize(m_pForm->m_pWidth->value(), m_pForm->m_pHeight->value());
}

void KLExportResolutionInputDialog::SetResolution(const QSize& size)
{
    m_pForm->m_pWidth->setValue(size.width());
    m_pForm->m_pHeight->setValue(size.height());
}
