#pragma once
// The option bar of the eraser: size, spacing and opacity of the brush, with the
// brush settings pop-up.

#include "VNBrushToolbarWidget.h"

namespace Ui
{
class EraserToolBar;
}

class EDITTOOLPANELS_EXPORT VNEraserToolbar : public VNBrushToolbarWidget
{
    Q_OBJECT
public:
    explicit VNEraserToolbar(QWidget* parent = nullptr);
    ~VNEraserToolbar() override;

    int GetSize() const;
    int GetSpacing() const;
    int GetOpacity() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnShowSettingsMenu(bool on);
    void OnCurrentBrushChanged(IBrush* brush);

private:
    Q_DISABLE_COPY(VNEraserToolbar)
    void SetOpacityValue(int opacity) override;
    void SetSizeValue(int size) override;
    void SetSpacingValue(int spacing) override;

    Ui::EraserToolBar* m_form;
    // True while a modal window blocks the brush settings pop-up.
    bool m_popupBlocked = false;
};
