#pragma once
// The preferences: a list of page titles beside the pages, OK and Cancel.
// OK lets every page that keeps settings store them, Cancel lets them restore
// what they show; closing the dialog otherwise leaves the pages alone.

#include "KLDialog.h"

namespace Ui
{
class SettingsDialog;
}

class SettingsDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent);
    ~SettingsDialog() override;

private:
    // Builds the page of the index (0 to 6) and appends it.
    void AddPage(int index);

    Ui::SettingsDialog* m_pForm;
};
