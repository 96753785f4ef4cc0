#pragma once
// The colour profile question asked when an opened image's profile differs from the working
// profile within the same colour space. Exec answers 1 for "Open"; the
// answer is then read back with GetAction and GetCustomProfileID.

#include "gui_export.h"

#include "KLDialog.h"
#include "VNCMSProfile.h"

namespace Ui
{
class NotEqualProfileDialog;
}
template <class Form>
class KLProfileQuestionPrivate;
class VNCMSProfile;

class GUI_EXPORT KLNotEqualProfileQuestion : public KLDialog
{
    Q_OBJECT
public:
    enum Action
    {
        KeepEmbedded = 0,
        AssignWorking = 1,
        AssignCustom = 2
    };

    KLNotEqualProfileQuestion(const VNCMSProfile& embedded, QWidget* parent);
    ~KLNotEqualProfileQuestion() override;

    // Replaces "[fileName]" in the message.
    void SetFileName(const QString& fileName);
    Action GetAction() const;
    // The chosen profile's index in the colour profile manager's RGB list; -1 for none.
    int GetCustomProfileID() const;
    // Whether the pixels are converted into the newly assigned profile.
    bool NeedConverting() const;

private slots:
    // Stores the answer as the policy when "Don't ask again" applies.
    void OnAccept();
    void OnActionToggled(bool checked);

private:
    KLProfileQuestionPrivate<Ui::NotEqualProfileDialog>* const d;
};
