#pragma once
// The option bar of the blur tool: size, spacing, strength and blend mode of
// the brush, and whether all layers are sampled.

#include "VNBrushToolbarWidget.h"

namespace Ui
{
class BlurToolBar;
}

class EDITTOOLPANELS_EXPORT VNBlurToolbar : public VNBrushToolbarWidget
{
    Q_OBJECT
public:
    explicit VNBlurToolbar(QWidget* parent = nullptr);
    ~VNBlurToolbar() override;

    int GetSize() const;
    int GetSpacing() const;
    int GetOpacity() const;
    int GetBlendMode() const;
    bool SampleAll() const;
    void SetSampleAll(bool all);

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnShowSettingsMenu(bool on);
    void OnCurrentBrushChanged(IBrush* brush);

private:
    Q_DISABLE_COPY(VNBlurToolbar)
    void SetOpacityValue(int opacity) override;
    void SetSizeValue(int size) override;
    void SetSpacingValue(int spacing) override;
    void SetNextBlendMode() override;
    void SetPreviousBlendMode() override;
    void SetBlendModeValue(int mode) override;

    Ui::BlurToolBar* m_form;
    // True while a modal window blocks the brush settings pop-up.
    bool m_popupBlocked = false;
};
