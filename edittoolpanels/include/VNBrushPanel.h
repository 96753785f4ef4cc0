#pragma once
// A small panel of the brush tools: spacing and opacity, each as a slider
// with a spin box, a "Display brush preview" box and the brush preview.

#include "edittoolpanels_export.h"

#include <QtWidgets/QWidget>

#include "IBrush.h"

namespace Ui
{
class BrushPanel;
}

class EDITTOOLPANELS_EXPORT VNBrushPanel : public QWidget
{
    Q_OBJECT
public:
    explicit VNBrushPanel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VNBrushPanel() override;

    int GetSpacing() const;
    int GetOpacity() const;
    bool IsPreviewVisible() const;
    // Hides or shows the opacity label, slider and spin box.
    void HideOpacity(bool hide);

signals:
    void SpacingChanged(int spacing);
    void OpacityChanged(int opacity);

public slots:
    void SetSpacing(int spacing);
    void SetOpacity(int opacity);
    void DisplayPreview(bool show);
    // The preview shows the brush; a brush also sets the spacing, truncated.
    void SetBrush(IBrush* brush);

private:
    Q_DISABLE_COPY(VNBrushPanel)
    Ui::BrushPanel* m_form;
};
