/*
 * Shows the colour management preferences and writes them back on request. The constructor fills
 * the form from VNCMSManager and VNApplication, and the user's changes stay in the widgets until
 * Accept reads them out. Where the form offers two choices, 0 stands for asking and 1 for the
 * other one; the policy for differing profiles runs from 0 to 3.
 */
#include "KLColorManagementSettings.h"

#include "KLProfileDisplayName.h"
#include "VNApplication.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"
#include "ui_KLColorManagementSettings.h"

#include <QtGui/QIcon>

class KLColorManagementSettingsPrivate
{
public:
    Ui::ColorManagementSettings form;
};

KLColorManagementSettings::KLColorManagementSettings(QWidget* parent)
    : QWidget(parent)
    , d(new KLColorManagementSettingsPrivate)
{
    d->form.setupUi(this);
    // Without a profile manager the page acts as with no profiles at all.
    if (VNCMSManager* manager = VNCMSManager::GetInstance())
    {
        // Profiles are added in the manager's order, so a combo index is also the profile index
        // that Accept hands back.
        for (int i = 0; i < manager->GetRGBProfileCount(); ++i)
            d->form.m_pWorkingProfile->addItem(QIcon(), KLProfileDisplayName(manager->GetRGBProfile(i)));
        d->form.m_pWorkingProfile->setCurrentIndex(manager->GetWorkingRGBIndex());
    }
    d->form.m_pMissignAsk->setChecked(VNApplication::GetColorManagementMissingPolicy() == 0);
    d->form.m_pMatchesAsk->setChecked(VNApplication::GetColorManagementEqualPolicy() == 0);
    // A value outside the table leaves "Ask" selected, as the form has it.
    switch (VNApplication::GetColorManagementNotEqualPolicy())
    {
    case 1:
        d->form.m_pMismatchToWorking->setChecked(true);
        break;
    case 2:
        d->form.m_pMismatchAssignWorking->setChecked(true);
        break;
    case 3:
        d->form.m_pMismatchPreserve->setChecked(true);
        break;
    default:
        d->form.m_pMismatchAsk->setChecked(true);
        break;
    }
    if (VNApplication::GetColorManagementColorSpaceMismatchPolicy() == 1)
        d->form.m_pMismatchSpaceConvertWorking->setChecked(true);
    else
        d->form.m_pMismatchSpaceAsk->setChecked(true);
}

KLColorManagementSettings::~KLColorManagementSettings()
{
    delete d;
}

void KLColorManagementSettings::Accept()
{
    // The index is -1 when nothing is chosen, for example with an empty list; the working profile
    // then stays as it was.
    const int working = d->form.m_pWorkingProfile->currentIndex();
    VNCMSManager* manager = VNCMSManager::GetInstance();
    if (manager && working != -1)
    {
        manager->SetWorkingRGBIndex(working);
        VNApplication::SetUserValue(VNApplication::GetName(VNApplication::WorkingProfileIDData), working);
    }
    VNApplication::SetColorManagementMissingPolicy(
        VNApplication::ColorManagementMissingPolicy(d->form.m_pMissignAsk->isChecked() ? 0 : 1));
    VNApplication::SetColorManagementEqualPolicy(
        VNApplication::ColorManagementEqualPolicy(d->form.m_pMatchesAsk->isChecked() ? 0 : 1));
    // These numbers mirror the switch in the constructor: 2, saved for assigning the working
    // profile, selects that same button next time. With none of the three checked the policy is 0,
    // ask.
    int notEqual = 0;
    if (d->form.m_pMismatchToWorking->isChecked())
        notEqual = 1;
    else if (d->form.m_pMismatchAssignWorking->isChecked())
        notEqual = 2;
    else if (d->form.m_pMismatchPreserve->isChecked())
        notEqual = 3;
    VNApplication::SetColorManagementNotEqualPolicy(VNApplication::ColorManagementNotEqualPolicy(notEqual));
    VNApplication::SetColorManagementColorSpaceMismatchPolicy(
        VNApplication::ColorManagementColorSpaceMismatchPolicy(d->form.m_pMismatchSpaceAsk->isChecked() ? 0 : 1));
}

// Nothing needs undoing, because the widgets write no setting before Accept.
void KLColorManagementSettings::Reject()
{
}
