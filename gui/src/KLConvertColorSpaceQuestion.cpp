/*
 * Asks whether to convert to the working profile or to go with a custom one. The constructor puts
 * the names of the embedded and working profiles into the choices and fills the profile list;
 * GetAction and GetCustomProfileID then report the answer. Accepting can also store the answer as
 * a policy.
 */
#include "KLConvertColorSpaceQuestion.h"

#include "KLProfileDisplayName.h"
#include "KLProfileQuestionHelper.h"
#include "VNApplication.h"
#include "ui_KLConvertColorSpaceQuestion.h"

KLConvertColorSpaceQuestion::KLConvertColorSpaceQuestion(const VNCMSProfile& embedded, QWidget* parent)
    : KLDialog(parent)
    , d(new KLProfileQuestionPrivate<Ui::ConvertColorSpaceDialog>)
{
    d->embedded = embedded;
    d->form.setupUi(Content());
    KLProfileQuestionHelper::SetUpFrame(this, d->form.m_pOk, d->form.m_pCancel);
    KLProfileQuestionHelper::FillProfileList(d->form.m_pProfileList, d->embedded);
    KLProfileQuestionHelper::ReplaceProfileName(d->form.m_pKeepEmbedded, KLProfileDisplayName(d->embedded));
    KLProfileQuestionHelper::ReplaceProfileName(d->form.m_pConvertIntoWorking, KLProfileQuestionHelper::WorkingProfileDescription());
    connect(this, &KLDialog::Accepted, this, &KLConvertColorSpaceQuestion::OnAccept);
}

KLConvertColorSpaceQuestion::~KLConvertColorSpaceQuestion()
{
    delete d;
}

void KLConvertColorSpaceQuestion::SetFileName(const QString& fileName)
{
    KLProfileQuestionHelper::ReplaceFileName(d->form.m_pMainMessage, fileName);
}

KLConvertColorSpaceQuestion::Action KLConvertColorSpaceQuestion::GetAction() const
{
    return d->form.m_pConvertIntoWorking->isChecked() ? ConvertToWorking : ConvertToCustom;
}

// The flag passed on is true exactly when GetAction gives ConvertToCustom, as both read the same
// button.
int KLConvertColorSpaceQuestion::GetCustomProfileID() const
{
    return KLProfileQuestionHelper::CustomProfileID(d->form.m_pProfileList, !d->form.m_pConvertIntoWorking->isChecked());
}

void KLConvertColorSpaceQuestion::OnAccept()
{
    if (!d->form.m_pDontAsk->isEnabled() || !d->form.m_pDontAsk->isChecked())
        return;
    // Just this answer becomes a policy: 1 is the value for which the settings page selects
    // conversion to the working profile. Otherwise the policy stays as it was.
    if (GetAction() == ConvertToWorking)
        VNApplication::SetColorManagementColorSpaceMismatchPolicy(
            VNApplication::ColorManagementColorSpaceMismatchPolicy(1));
}
