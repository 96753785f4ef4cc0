#pragma once
// The option bar of the dodge and burn tools: size and spacing of the brush,
// the tonal range and the exposure; the burn tool shows its own icon.

#include "VNBrushToolbarWidget.h"

namespace Ui
{
class DodgeToolBar;
}

class EDITTOOLPANELS_EXPORT VNDodgeToolbar : public VNBrushToolbarWidget
{
    Q_OBJECT
public:
    explicit VNDodgeToolbar(QWidget* parent = nullptr);
    ~VNDodgeToolbar() override;

    int GetSize() const;
    int GetSpacing() const;
    // The range list's index, -1 when none is current.
    int GetRange() const;
    void SetRange(int range);
    int GetExposure() const;
    void SetExposure(int exposure);
    void SetIcon(const QString& path);

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnShowSettingsMenu(bool on);
    void OnCurrentBrushChanged(IBrush* brush);

private:
    Q_DISABLE_COPY(VNDodgeToolbar)
    void SetSizeValue(int size) override;
    void SetSpacingValue(int spacing) override;

    Ui::DodgeToolBar* m_form;
    // True while a modal window blocks the brush settings pop-up.
    bool m_popupBlocked = false;
};
