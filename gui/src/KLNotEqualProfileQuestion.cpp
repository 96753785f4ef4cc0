/*
 * Asks what to do with an image whose embedded colour profile differs from the working one: keep
 * it, assign the working profile or assign one from a list. The radio buttons are the only record
 * of the answer, and the getters read them afresh on each call. On acceptance OnAccept may also
 * store the answer as the application's policy.
 */
#include "KLNotEqualProfileQuestion.h"

#include "KLProfileDisplayName.h"
#include "KLProfileQuestionHelper.h"
#include "VNApplication.h"
#include "ui_KLNotEqualProfileQuestion.h"

KLNotEqualProfileQuestion::KLNotEqualProfileQuestion(const VNCMSProfile& embedded, QWidget* parent)
    : KLDialog(parent)
    , d(new KLProfileQuestionPrivate<Ui::NotEqualProfileDialog>)
{
    d->embedded = embedded;
    d->form.setupUi(Content());
    KLProfileQuestionHelper::SetUpFrame(this, d->form.m_pOk, d->form.m_pCancel);
    KLProfileQuestionHelper::FillProfileList(d->form.m_pProfileList, d->embedded);
    KLProfileQuestionHelper::ReplaceProfileName(d->form.m_pKeepEmbedded, KLProfileDisplayName(d->embedded));
    KLProfileQuestionHelper::ReplaceProfileName(d->form.m_pAssignWorkingProfile, KLProfileQuestionHelper::WorkingProfileDescription());
    // Connected after setupUi, when the buttons exist. These connections last until the first
    // button is checked; see OnActionToggled.
    for (QRadioButton* button : {d->form.m_pKeepEmbedded, d->form.m_pAssignWorkingProfile, d->form.m_pAssignCustom})
        connect(button, &QRadioButton::toggled, this, &KLNotEqualProfileQuestion::OnActionToggled);
    connect(this, &KLDialog::Accepted, this, &KLNotEqualProfileQuestion::OnAccept);
}

KLNotEqualProfileQuestion::~KLNotEqualProfileQuestion()
{
    delete d;
}

void KLNotEqualProfileQuestion::SetFileName(const QString& fileName)
{
    KLProfileQuestionHelper::ReplaceFileName(d->form.m_pMainMessage, fileName);
}

KLNotEqualProfileQuestion::Action KLNotEqualProfileQuestion::GetAction() const
{
    // With no button checked the result is AssignCustom, so the value means a real choice only
    // once one has been made.
    return d->form.m_pKeepEmbedded->isChecked() ? KeepEmbedded
           : d->form.m_pAssignWorkingProfile->isChecked() ? AssignWorking
                                                          : AssignCustom;
}

int KLNotEqualProfileQuestion::GetCustomProfileID() const
{
    return KLProfileQuestionHelper::CustomProfileID(d->form.m_pProfileList, d->form.m_pAssignCustom->isChecked());
}

bool KLNotEqualProfileQuestion::NeedConverting() const
{
    // A ticked conversion box has no effect while the embedded profile is kept.
    return !d->form.m_pKeepEmbedded->isChecked() && d->form.m_pConvertIntoAssigned->isChecked();
}

void KLNotEqualProfileQuestion::OnAccept()
{
    // A tick counts only while the box is enabled; otherwise the stored policy stays as it was.
    if (!d->form.m_pDontAsk->isEnabled() || !d->form.m_pDontAsk->isChecked())
        return;
    switch (GetAction())
    {
    case KeepEmbedded:
        VNApplication::SetColorManagementNotEqualPolicy(VNApplication::ColorManagementNotEqualPolicy(3));
        break;
    case AssignWorking:
        // Assigning the working profile has two policies: 1 when the image is also converted, 2
        // when it is not.
        VNApplication::SetColorManagementNotEqualPolicy(
            VNApplication::ColorManagementNotEqualPolicy(d->form.m_pConvertIntoAssigned->isChecked() ? 1 : 2));
        break;
    // A custom profile belongs to this one answer, so no policy is stored for it.
    case AssignCustom:
        break;
    }
}

void KLNotEqualProfileQuestion::OnActionToggled(bool checked)
{
    // The first choice opens the question; from then on the form's own
    // connection keeps the conversion box in step with "m_pKeepEmbedded".
    if (!checked)
        return;
    d->form.m_pOk->setEnabled(true);
    d->form.m_pConvertIntoAssigned->setEnabled(!d->form.m_pKeepEmbedded->isChecked());
    for (QRadioButton* button : {d->form.m_pKeepEmbedded, d->form.m_pAssignWorkingProfile, d->form.m_pAssignCustom})
        disconnect(button, &QRadioButton::toggled, this, &KLNotEqualProfileQuestion::OnActionToggled);
}
