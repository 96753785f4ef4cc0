#pragma once
// The colour profile question asked when an opened image's profile matches the working profile. Exec answers 1 for "Open"; the
// answer is then read back with GetAction and GetCustomProfileID.

#include "gui_export.h"

#include "KLDialog.h"

namespace Ui
{
class EqualProfileDialog;
}
template <class Form>
class KLProfileQuestionPrivate;
class VNCMSProfile;

class GUI_EXPORT KLEqualProfileQuestion : public KLDialog
{
    Q_OBJECT
public:
    enum Action
    {
        KeepWorking = 0,
        AssignCustom = 1
    };

    explicit KLEqualProfileQuestion(QWidget* parent);
    ~KLEqualProfileQuestion() override;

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

private:
    KLProfileQuestionPrivate<Ui::EqualProfileDialog>* const d;
};
