#pragma once
// The colour profile question asked when an opened image has no embedded colour profile. Exec answers 1 for "Open"; the
// answer is then read back with GetAction and GetCustomProfileID.

#include "gui_export.h"

#include "KLDialog.h"

namespace Ui
{
class MissingProfileDialog;
}
template <class Form>
class KLProfileQuestionPrivate;
class VNCMSProfile;

class GUI_EXPORT KLMissingProfileQuestion : public KLDialog
{
    Q_OBJECT
public:
    enum Action
    {
        AssignWorking = 0,
        AssignCustom = 1
    };

    explicit KLMissingProfileQuestion(QWidget* parent);
    ~KLMissingProfileQuestion() override;

    // Replaces "[fileName]" in the message.
    void SetFileName(const QString& fileName);
    Action GetAction() const;
    // The chosen profile's index in the colour profile manager's RGB list; -1 for none.
    int GetCustomProfileID() const;

private slots:
    // Stores the answer as the policy when "Don't ask again" applies.
    void OnAccept();

private:
    KLProfileQuestionPrivate<Ui::MissingProfileDialog>* const d;
};
