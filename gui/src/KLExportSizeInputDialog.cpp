/*
 * Lets the user enter an export size as a number plus a Kb or Mb unit and hands it over in bytes.
 * SetSize fills both fields from a byte count and GetSize multiplies them back, so the two must
 * agree that index 0 of the unit box is Kb and index 1 is Mb. OK goes through OnAccept, which
 * closes the dialog only when the size lies within the limits.
 */
#include "KLExportSizeInputDialog.h"

#include "KLMessageBox.h"
#include "ui_KLExportSizeInputDialog.h"

#include <QtWidgets/QLayout>

namespace
{
constexpr qint64 ExportSizeKilobyte = 1024;
constexpr qint64 ExportSizeMegabyte = 1048576;
} // namespace

KLExportSizeInputDialog::KLExportSizeInputDialog(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_pForm(new Ui::ExportSize)
{
    m_pForm->setupUi(Content());
    connect(m_pForm->m_pOk, &QPushButton::clicked, this, &KLExportSizeInputDialog::OnAccept);
    connect(m_pForm->m_pCancel, &QPushButton::clicked, this, &KLDialog::Reject);
    connect(m_pForm->m_pSizeType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLExportSizeInputDialog::OnTypeChanged);
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KLExportSizeInputDialog::~KLExportSizeInputDialog()
{
    delete m_pForm;
}

qint64 KLExportSizeInputDialog::GetSize() const
{
    const qint64 unit = m_pForm->m_pSizeType->currentIndex() == 0 ? ExportSizeKilobyte : ExportSizeMegabyte;
    return qint64(m_pForm->m_pSize->value()) * unit;
}

void KLExportSizeInputDialog::SetSize(qint64 bytes)
{
    // Whole megabytes are shown in Mb, the rest in Kb rounded down: 3145728 becomes 3 Mb, 1536000
    // becomes 1500 Kb. Zero counts as whole megabytes.
    if (bytes % ExportSizeMegabyte == 0)
    {
        m_pForm->m_pSizeType->setCurrentIndex(1);
        m_pForm->m_pSize->setValue(int(bytes / ExportSizeMegabyte));
    }
    else
    {
        m_pForm->m_pSizeType->setCurrentIndex(0);
        m_pForm->m_pSize->setValue(int(bytes / ExportSizeKilobyte));
    }
}

void KLExportSizeInputDialog::OnAccept()
{
    const qint64 bytes = GetSize();
    const qint64 minimum = m_pForm->m_pSize->minimum();
    const qint64 maximum = m_pForm->m_pSize->maximum();
    // The limits of the number field are read as Kb whichever unit is chosen. With a maximum of
    // 10240, an entry of 10 Mb passes and 11 Mb is refused.
    if (bytes >= ExportSizeKilobyte * minimum && bytes <= ExportSizeKilobyte * maximum)
    {
        Accept();
        return;
    }
    KLMessageBox::Warning(this, tr("Varnex"),
                          tr("Size value must be in the range between %1 Kb and %2 Mb")
                              .arg(minimum)
                              .arg(maximum / ExportSizeKilobyte),
                          KLMessageBox::Ok, KLMessageBox::Ok);
}

void KLExportSizeInputDialog::OnTypeChanged(int)
{
}
