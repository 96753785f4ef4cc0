#pragma once
// The option bar of the clone stamp: size, spacing, opacity and blend mode of
// the brush, and whether all layers are cloned and the offset kept aligned.

#include "VNBrushToolbarWidget.h"

namespace Ui
{
class StampToolBar;
}

class EDITTOOLPANELS_EXPORT VNStampToolbar : public VNBrushToolbarWidget
{
    Q_OBJECT
public:
    explicit VNStampToolbar(QWidget* parent = nullptr);
    ~VNStampToolbar() override;

    int GetSize() const;
    int GetSpacing() const;
    int GetOpacity() const;
    int GetBlendMode() const;
    bool IsAligned() const;
    bool IsAllLayers() const;
    void SetAligned(bool aligned);
    void SetAllLayers(bool all);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void Aligned(bool aligned);
    void AllLayers(bool all);

private slots:
    void OnShowSettingsMenu(bool on);
    void OnCurrentBrushChanged(IBrush* brush);

private:
    Q_DISABLE_COPY(VNStampToolbar)
    void SetOpacityValue(int opacity) override;
    void SetSizeValue(int size) override;
    void SetSpacingValue(int spacing) override;
    void SetNextBlendMode() override;
    void SetPreviousBlendMode() override;
    void SetBlendModeValue(int mode) override;

    Ui::StampToolBar* m_form;
    // True while a modal window blocks the brush settings pop-up.
    bool m_popupBlocked = false;
};
