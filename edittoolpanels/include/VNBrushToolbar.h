#pragma once
// The option bar of the brush tool: its icon, the button of the brush
// settings pop-up, the brush's size, spacing and opacity, the button of the
// pattern picker, the fill mode and the blend mode.

#include "VNBrushToolbarWidget.h"

namespace Ui
{
class BrushToolBar;
}

class EDITTOOLPANELS_EXPORT VNBrushToolbar : public VNBrushToolbarWidget
{
    Q_OBJECT
public:
    explicit VNBrushToolbar(QWidget* parent = nullptr);
    ~VNBrushToolbar() override;

    int GetSize() const;
    int GetSpacing() const;
    int GetOpacity() const;
    // The blend mode list's index, 0 when none is current.
    int GetBlendMode() const;
    // The fill mode list's index, 0 when none is current.
    unsigned int GetStyle() const;
    // A value past the list selects its last entry.
    void SetStyle(unsigned int style);

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnShowSettingsMenu(bool on);
    void OnShowPatternsMenu(bool on);
    void OnPatternChanged(int index);
    void OnHidePatterns(int index);
    void OnCurrentBrushChanged(IBrush* brush);

private:
    Q_DISABLE_COPY(VNBrushToolbar)
    void SetOpacityValue(int opacity) override;
    void SetSizeValue(int size) override;
    void SetSpacingValue(int spacing) override;
    void SetNextBlendMode() override;
    void SetPreviousBlendMode() override;
    void SetBlendModeValue(int mode) override;

    Ui::BrushToolBar* m_form;
    // True while a modal window blocks the brush settings pop-up.
    bool m_popupBlocked = false;
};
