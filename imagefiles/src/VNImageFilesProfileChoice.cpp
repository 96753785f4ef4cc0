// The colour profile decision of the general reader: the user's policies and,
// where a policy says ask, the colour profile questions.
#include "VNImageFilesReader.h"

#include "KLConvertColorSpaceQuestion.h"
#include "KLEqualProfileQuestion.h"
#include "KLMissingProfileQuestion.h"
#include "KLNotEqualProfileQuestion.h"
#include "VNApplication.h"
#include "VNCMSManager.h"
#include "VNImageFilesReaderPrivate.h"
#include "VNImageFilesSRGBProfile.h"

namespace
{
// Runs a question; false when the user rejected it.
bool AskProfileQuestion(KLDialog& question)
{
    return question.Exec() == 1;
}

// The profile that a question offers: the one picked in its list.
VNCMSProfile OfferedProfile(int customProfileID)
{
    VNCMSManager* manager = VNCMSManager::GetInstance();
    return manager ? manager->GetRGBProfile(customProfileID) : VNCMSProfile();
}
} // namespace

bool VNImageFilesReader::ChooseTargetProfile(const VNCMSProfile& fileProfile, VNCMSProfile& target, bool& convert,
                                             const QString& fileName, QWidget* parent, bool ask)
{
    bool keepFileProfile = false;
    {
        QReadLocker locker(&d->lock);
        target = d->workingProfile;
        keepFileProfile = d->keepFileProfile;
    }
    convert = true;
    if (!ask)
    {
        // Without a profile to convert into, the picture keeps its file's
        // colours: an RGB profile travels on with the pixels as they are,
        // while pixels of other colours cannot be held in RGB samples under
        // their own profile and are converted into sRGB.
        if (keepFileProfile && target.IsEmpty() && !fileProfile.IsEmpty())
        {
            if (fileProfile.GetColorSpace() == VNCMSProfile::RGBColorSpace)
            {
                target = fileProfile;
                convert = false;
            }
            else
            {
                target = VNImageFilesSRGBProfile();
            }
        }
        return true;
    }

    if (fileProfile.IsEmpty())
    {
        if (VNApplication::GetColorManagementMissingPolicy() != 0)
            return true;
        KLMissingProfileQuestion question(parent);
        question.SetFileName(fileName);
        if (!AskProfileQuestion(question))
            return false;
        if (question.GetAction() == KLMissingProfileQuestion::AssignCustom)
            target = OfferedProfile(question.GetCustomProfileID());
        return true;
    }
    if (fileProfile == target)
    {
        if (VNApplication::GetColorManagementEqualPolicy() != 0)
        {
            convert = false;
            return true;
        }
        KLEqualProfileQuestion question(parent);
        question.SetFileName(fileName);
        if (!AskProfileQuestion(question))
            return false;
        if (question.GetAction() == KLEqualProfileQuestion::AssignCustom)
        {
            target = OfferedProfile(question.GetCustomProfileID());
            convert = question.NeedConverting();
        }
        return true;
    }
    if (fileProfile.GetColorSpace() != target.GetColorSpace())
    {
        if (VNApplication::GetColorManagementColorSpaceMismatchPolicy() != 0)
            return true;
        KLConvertColorSpaceQuestion question(fileProfile, parent);
        question.SetFileName(fileName);
        if (!AskProfileQuestion(question))
            return false;
        if (question.GetAction() == KLConvertColorSpaceQuestion::ConvertToCustom)
            target = OfferedProfile(question.GetCustomProfileID());
        return true;
    }
    switch (VNApplication::GetColorManagementNotEqualPolicy())
    {
    case 0: {
        KLNotEqualProfileQuestion question(fileProfile, parent);
        question.SetFileName(fileName);
        if (!AskProfileQuestion(question))
            return false;
        const KLNotEqualProfileQuestion::Action action = question.GetAction();
        if (action == KLNotEqualProfileQuestion::KeepEmbedded)
        {
            target = fileProfile;
            convert = false;
            return true;
        }
        convert = question.NeedConverting();
        if (action == KLNotEqualProfileQuestion::AssignCustom)
            target = OfferedProfile(question.GetCustomProfileID());
        return true;
    }
    case 2:
        convert = false;
        return true;
    case 3:
        target = fileProfile;
        convert = false;
        return true;
    default:
        return true;
    }
}
