/*
 * Dialog that asks which colour profile to use, the working profile or one chosen from a list. The
 * constructor fills the form through KLProfileQuestionHelper, the caller sets the file name, and
 * after the dialog closes reads the answer from GetAction and GetCustomProfileID.
 */
#include "KLMissingProfileQuestion.h"

#include "KLProfileQuestionHelper.h"
#include "VNApplication.h"
#include "ui_KLMissingProfileQuestion.h"

KLMissingProfileQuestion::KLMissingProfileQuestion(QWidget* parent)
    : KLDialog(parent)
    , d(new KLProfileQuestionPrivate<Ui::MissingProfileDialog>)
{
    d->form.setupUi(Content());
    KLProfileQuestionHelper::SetUpFrame(this, d->form.m_pOk, d->form.m_pCancel);
    KLProfileQuestionHelper::FillProfileList(d->form.m_pProfileList, VNCMSProfile());
    KLProfileQuestionHelper::ReplaceProfileName(d->form.m_pAssignWorking, KLProfileQuestionHelper::WorkingProfileDescription());
    connect(this, &KLDialog::Accepted, this, &KLMissingProfileQuestion::OnAccept);
}

KLMissingProfileQuestion::~KLMissingProfileQuestion()
{
    delete d;
}

void KLMissingProfileQuestion::SetFileName(const QString& fileName)
{
    KLProfileQuestionHelper::ReplaceFileName(d->form.m_pMainMessage, fileName);
}

// The answer rests on one button: whenever the working profile is not checked, the result is
// AssignCustom.
KLMissingProfileQuestion::Action KLMissingProfileQuestion::GetAction() const
{
    return d->form.m_pAssignWorking->isChecked() ? AssignWorking : AssignCustom;
}

int KLMissingProfileQuestion::GetCustomProfileID() const
{
    return KLProfileQuestionHelper::CustomProfileID(d->form.m_pProfileList, !d->form.m_pAssignWorking->isChecked());
}

// Runs on acceptance only, so cancelling never changes the stored policy. The box must be both
// enabled and checked; a tick in a disabled box does not count.
void KLMissingProfileQuestion::OnAccept()
{
    if (!d->form.m_pDontAsk->isEnabled() || !d->form.m_pDontAsk->isChecked())
        return;
    VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
}
