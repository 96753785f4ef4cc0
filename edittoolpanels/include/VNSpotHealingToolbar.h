#pragma once
// The option bar of the spot healing tool: size and spacing of the brush.

#include "VNBrushToolbarWidget.h"

namespace Ui
{
class SpotHealingToolBar;
}

class EDITTOOLPANELS_EXPORT VNSpotHealingToolbar : public VNBrushToolbarWidget
{
    Q_OBJECT
public:
    explicit VNSpotHealingToolbar(QWidget* parent = nullptr);
    ~VNSpotHealingToolbar() override;

    int GetSize() const;
    int GetSpacing() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnShowSettingsMenu(bool on);
    void OnCurrentBrushChanged(IBrush* brush);

private:
    Q_DISABLE_COPY(VNSpotHealingToolbar)
    void SetSizeValue(int size) override;
    void SetSpacingValue(int spacing) override;

    Ui::SpotHealingToolBar* m_form;
    // True while a modal window blocks the brush settings pop-up.
    bool m_popupBlocked = false;
};
