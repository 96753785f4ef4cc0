/*
 * Lets the user pick an RGB profile for batch output from those the colour manager lists. Combo
 * items carry the manager's index; the profile passed in is matched to a listed one by its info
 * text, and GetProfile converts the choice back to bytes by asking the manager again.
 */
#include "KLBatchAdvancedOutputDialog.h"

#include "KLProfileDisplayName.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"
#include "ui_KLBatchAdvancedOutputDialog.h"

namespace
{
QByteArray AdvancedProfileBytes(int index)
{
    VNCMSManager* manager = VNCMSManager::GetInstance();
    return manager ? manager->GetRGBProfile(index).ToByteArray() : QByteArray();
}
} // namespace

KLBatchAdvancedOutputDialog::KLBatchAdvancedOutputDialog(const QByteArray& profile, QWidget* parent)
    : KLDialog(parent)
    , m_pForm(new Ui::AdvancedOutputSettings)
{
    // The form is built into the content widget, so its title lands there and has to be copied to
    // the dialog window.
    m_pForm->setupUi(Content());
    setWindowTitle(Content()->windowTitle());
    VNCMSProfile given;
    given.FromByteArray(profile);
    const QString description = given.GetInfo();
    VNCMSManager* manager = VNCMSManager::GetInstance();
    // The working profile is preselected when the given one matches none. Without a manager the
    // list is empty and -1 is not found, so nothing is selected.
    int selected = manager ? manager->GetWorkingRGBIndex() : -1;
    const int count = manager ? manager->GetRGBProfileCount() : 0;
    for (int index = 0; index < count; ++index)
    {
        const VNCMSProfile& listed = manager->GetRGBProfile(index);
        m_pForm->m_pICCProfileList->addItem(KLProfileDisplayName(listed), index);
        // There is no break: among profiles with equal info text the last one wins.
        if (listed.GetInfo() == description)
            selected = index;
    }
    // findData turns the manager's index into a row.
    m_pForm->m_pICCProfileList->setCurrentIndex(m_pForm->m_pICCProfileList->findData(selected));
    // Ties the window to its size hint, so the user can't resize it.
    if (QLayout* own = layout())
        own->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_pForm->m_pButtonBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(m_pForm->m_pButtonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
}

KLBatchAdvancedOutputDialog::~KLBatchAdvancedOutputDialog()
{
    delete m_pForm;
}

QByteArray KLBatchAdvancedOutputDialog::GetProfile() const
{
    return AdvancedProfileBytes(m_pForm->m_pICCProfileList->currentData().toInt());
}

QByteArray KLBatchAdvancedOutputDialog::GetDefaultProfile()
{
    VNCMSManager* manager = VNCMSManager::GetInstance();
    return manager ? AdvancedProfileBytes(manager->GetWorkingRGBIndex()) : QByteArray();
}
