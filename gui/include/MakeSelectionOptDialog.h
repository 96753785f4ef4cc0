#pragma once
// Asks how a selection made from a path combines with the current one. The
// feather and anti-aliasing controls show their values but stay disabled.

#include "gui_export.h"

#include "KLDialog.h"

#include <memory>

namespace Ui
{
class MakeSelectionOptions;
}

class GUI_EXPORT MakeSelectionOptDialog : public KLDialog
{
    Q_OBJECT

public:
    enum SelectionOption
    {
        NewSelection = 0,
        AddToSelection = 1,
        SubtractFromSelection = 2,
        IntersectWithSelection = 3
    };

    explicit MakeSelectionOptDialog(QWidget* parent);
    ~MakeSelectionOptDialog() override;

    SelectionOption GetSelectionOption();
    void SetSelectionOption(SelectionOption option);
    // Only a new selection can be made (the document has none).
    void DisableAllExceptNew();

    double GetFeather() const;
    // Truncated towards zero and kept within 0 to 255.
    void SetFeather(double radius);
    bool IsAntialiased() const;
    void SetAntialiased(bool on);

private:
    std::unique_ptr<Ui::MakeSelectionOptions> form;
};
