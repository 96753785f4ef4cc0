/*
 * Settings page with one check box for the stored update check value, which is read when the page
 * is built and written back by Accept.
 */
#include "KLMiscellaneousSettings.h"

#include "VNApplication.h"
#include "ui_KLMiscellaneousSettings.h"

class KLMiscellaneousSettingsPrivate
{
public:
    // Counts as switched on when nothing has been stored yet.
    static bool StoredCheckForUpdate()
    {
        return VNApplication::GetUserValue(VNApplication::GetName(VNApplication::CheckForUpdateData), true).toBool();
    }

    Ui::MiscellaneousSettings form;
};

KLMiscellaneousSettings::KLMiscellaneousSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new KLMiscellaneousSettingsPrivate)
{
    d->form.setupUi(this);
    d->form.m_pCheckForUpdate->setChecked(KLMiscellaneousSettingsPrivate::StoredCheckForUpdate());
}

KLMiscellaneousSettings::~KLMiscellaneousSettings()
{
    delete d;
}

void KLMiscellaneousSettings::Accept()
{
    const bool checked = d->form.m_pCheckForUpdate->isChecked();
    // An unchanged box writes nothing. This matters for the second value below, which is set to
    // false only when the choice really changes.
    if (checked == KLMiscellaneousSettingsPrivate::StoredCheckForUpdate())
        return;
    VNApplication::SetUserValue(VNApplication::GetName(VNApplication::CheckForUpdateData), checked);
    VNApplication::SetUserValue(VNApplication::GetName(VNApplication::UpdateRemindData), false);
}

void KLMiscellaneousSettings::Reject()
{
}
