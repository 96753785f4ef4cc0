#pragma once
// The refine selection settings: feather radius and edge shift of the
// selection mask in the "RefineSelection" form, and the view mode that tells
// the filter how the view shows the selection meanwhile (the outline, or a
// black, white or custom-coloured shield). The preview is the refined mask
// with its place on the canvas. Mode and shield colour changes only emit
// ModeChanged() or ShieldColorChanged(); they never restart the preview.

#include "filterpanels_export.h"
#include "KLFilterProcessingRefineSelection.h"
#include "KLFilterWidgetImp.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>

namespace Ui
{
class RefineSelection;
}

class QPushButton;

using VNRefineSelectionWidgetBase = KLFilterWidgetImp<VNRefineSelectionProcessing::VNRefineSelectionResult>;

class FILTERPANELS_EXPORT VNRefineSelectionWidget : public VNRefineSelectionWidgetBase
{
    Q_OBJECT
public:
    enum SelectionMode
    {
        Standard = 0,
        BlackShield = 1,
        WhiteShield = 2,
        CustomShield = 3
    };

    explicit VNRefineSelectionWidget(bool dialog, QWidget* parent = nullptr,
                                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~VNRefineSelectionWidget() override;

    VNRefineSelectionProcessing::Params GetValue() const;
    // Emits nothing; the feather shown is the radius within the control's
    // range cut towards zero (NaN shows 0), the record keeps the radius.
    void SetValue(const VNRefineSelectionProcessing::Params& params);
    SelectionMode GetMode() const;
    QColor GetCustomColor() const;
    void SetCanvasSize(const QSize& size);
    void Reset() override;

signals:
    void ValueChanged();
    void ModeChanged();
    void ShieldColorChanged();

public slots:
    void OnRadiusChanged(int value);
    void OnShiftEdgeChanged(int value);
    void OnViewMode(bool checked);
    void OnColor();
    void OnColorChanged(const QColor& color);
    void OnOpacityChanged(int value);

protected:
    void StartWatching(QFutureWatcher<VNRefineSelectionProcessing::VNRefineSelectionResult>* watcher) override;

private:
    void Connect();
    void Disconnect();
    void EmitEdit();
    void SetSelectionMode(int mode);
    void SetCustomShieldColor(const QColor& color, bool updateButton, bool updateModeIcon);
    void ConnectModes(bool on);
    void ShowModeIcon(QPushButton* button, QColor color);
    int ShieldAlpha() const;
    VNRefineSelectionProcessing::VNRefineSelectionResult Process(VNRefineSelectionProcessing::RefineSelectionData data);

    Ui::RefineSelection* m_ui;
    VNRefineSelectionProcessing::Params m_params;
    int m_canvasWidth = -1;
    int m_canvasHeight = -1;
    QColor m_customColor;
    SelectionMode m_mode = Standard;
    QPixmap m_modePicture;
    QPixmap m_checkerboard;
};
