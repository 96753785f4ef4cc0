#pragma once
// The colour profile question asked when an opened image's profile belongs to another colour
// space than the working profile. Exec answers 1 for "Open"; the
// answer is then read back with GetAction and GetCustomProfileID.

#include "gui_export.h"

#include "KLDialog.h"
#include "VNCMSProfile.h"

namespace Ui
{
class ConvertColorSpaceDialog;
}
template <class Form>
class KLProfileQuestionPrivate;
class VNCMSProfile;

class GUI_EXPORT KLConvertColorSpaceQuestion : public KLDialog
{
    Q_OBJECT
public:
    enum Action
    {
        ConvertToWorking = 0,
        ConvertToCustom = 1
    };

    KLConvertColorSpaceQuestion(const VNCMSProfile& embedded, QWidget* parent);
    ~KLConvertColorSpaceQuestion() override;

    // Replaces "[fileName]" in the message.
    void SetFileName(const QString& fileName);
    Action GetAction() const;
    // The chosen profile's index in the colour profile manager's RGB list; -1 for none.
    int GetCustomProfileID() const;

private slots:
    // Stores the answer as the policy when "Don't ask again" applies.
    void OnAccept();

private:
    KLProfileQuestionPrivate<Ui::ConvertColorSpaceDialog>* const d;
};
