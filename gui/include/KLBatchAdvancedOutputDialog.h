#pragma once
// The dialog that picks the colour profile of a batch's output among the RGB
// profiles of the profile manager; profiles are matched by description.

#include "KLDialog.h"
#include "gui_export.h"

namespace Ui
{
class AdvancedOutputSettings;
}

class GUI_EXPORT KLBatchAdvancedOutputDialog : public KLDialog
{
    Q_OBJECT
public:
    // Selects the last listed profile whose description equals the given
    // profile's, else the working profile.
    explicit KLBatchAdvancedOutputDialog(const QByteArray& profile, QWidget* parent = nullptr);
    ~KLBatchAdvancedOutputDialog() override;

    // The ICC bytes of the selected profile.
    QByteArray GetProfile() const;
    // The ICC bytes of the working RGB profile.
    static QByteArray GetDefaultProfile();

private:
    Ui::AdvancedOutputSettings* m_pForm;
};
