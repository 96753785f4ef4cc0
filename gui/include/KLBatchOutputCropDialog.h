#pragma once
// The dialog that edits the crop of a batch's output: whether the output is
// cropped, the kept width and height and where that area sits.

#include "KLBatchOutputSettings.h"
#include "KLDialog.h"
#include "gui_export.h"

namespace Ui
{
class OutputCropWidget;
}

class GUI_EXPORT KLBatchOutputCropDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLBatchOutputCropDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLBatchOutputCropDialog() override;

    // Keeps the crop as the one Reset All returns to and shows it.
    void SetCrop(const KLBatchOutputSettings::Crop& crop);
    KLBatchOutputSettings::Crop GetCrop() const;

signals:
    void DataChanged();

private slots:
    void OnHorizontalAlignmentChanged(int index);
    void OnVerticalAlignmentChanged(int index);
    void OnWidthChanged(int value);
    void OnHeightChanged(int value);
    void OnEnabled(bool enabled);
    void OnResetAll();

private:
    void ConnectChanges(bool on);

    Ui::OutputCropWidget* m_pForm;
    KLBatchOutputSettings::Crop m_resetCrop;
};
