/*
 * Asks whether to keep the working profile or assign one picked from a list. The helper fills in
 * the form's texts and profile list, the getters read the widgets' state at the moment they are
 * called, and accepting the dialog may store a lasting policy. The keep option governs the
 * answers: while it is checked, conversion is not reported even if its box is ticked.
 */
#include "KLEqualProfileQuestion.h"

#include "KLProfileQuestionHelper.h"
#include "VNApplication.h"
#include "ui_KLEqualProfileQuestion.h"

KLEqualProfileQuestion::KLEqualProfileQuestion(QWidget* parent)
    : KLDialog(parent)
    , d(new KLProfileQuestionPrivate<Ui::EqualProfileDialog>)
{
    d->form.setupUi(Content());
    KLProfileQuestionHelper::SetUpFrame(this, d->form.m_pOk, d->form.m_pCancel);
    KLProfileQuestionHelper::FillProfileList(d->form.m_pProfileList, VNCMSProfile());
    KLProfileQuestionHelper::ReplaceProfileName(d->form.m_pKeepWorkingProfile, KLProfileQuestionHelper::WorkingProfileDescription());
    connect(this, &KLDialog::Accepted, this, &KLEqualProfileQuestion::OnAccept);
}

KLEqualProfileQuestion::~KLEqualProfileQuestion()
{
    delete d;
}

void KLEqualProfileQuestion::SetFileName(const QString& fileName)
{
    KLProfileQuestionHelper::ReplaceFileName(d->form.m_pMainMessage, fileName);
}

KLEqualProfileQuestion::Action KLEqualProfileQuestion::GetAction() const
{
    return d->form.m_pKeepWorkingProfile->isChecked() ? KeepWorking : AssignCustom;
}

int KLEqualProfileQuestion::GetCustomProfileID() const
{
    return KLProfileQuestionHelper::CustomProfileID(d->form.m_pProfileList, !d->form.m_pKeepWorkingProfile->isChecked());
}

bool KLEqualProfileQuestion::NeedConverting() const
{
    return !d->form.m_pKeepWorkingProfile->isChecked() && d->form.m_pConvertIntoAssigned->isChecked();
}

// The policy is stored only when the box is both enabled and checked, so a tick left in a disabled
// box changes nothing.
void KLEqualProfileQuestion::OnAccept()
{
    if (!d->form.m_pDontAsk->isEnabled() || !d->form.m_pDontAsk->isChecked())
        return;
    VNApplication::SetColorManagementEqualPolicy(VNApplication::ColorManagementEqualPolicy(1));
}
