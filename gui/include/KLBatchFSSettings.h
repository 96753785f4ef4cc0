#pragma once
// The panel of the batch view that shows every output setting of a batch as
// one link and edits it through its dialog, chooser or menu. While the crop or
// transformation dialog runs, the panel answers with the dialog's values, so
// that the batch preview follows the edit live. Only the batch view builds it;
// it is exported for its tests.

#include "KLBatchOutputSettings.h"
#include "gui_export.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class KLBatchOutputCropDialog;
class KLLinkLabel;
class KLOutputTransformationDialog;

namespace Ui
{
class BatchFSSettings;
}

class GUI_EXPORT KLBatchFSSettings : public QWidget
{
    Q_OBJECT
public:
    explicit KLBatchFSSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLBatchFSSettings() override;

    // The settings shown and edited, not owned; null for none.
    void SetOutputSettings(KLBatchOutputSettings* settings);

    // The open dialog's values, else the stored ones, else the defaults.
    KLBatchOutputSettings::Crop GetCropSettings() const;
    KLBatchOutputSettings::Transformation GetTransformationSettings() const;

signals:
    void TransformationSettingsChanged();
    void CropSettingsChanged();

public slots:
    void OnImageSize();
    void OnImageCrop();
    void OnOutputTransformation();
    void OnImageFormat();
    void OnOutputFolder();
    void OnFolderStructure();
    void OnNaming();
    void OnAdvanced();
    void OnSettingsDestroyed();
    void SyncSettings();

private:
    class LineEdit;
    void ConnectSettings(bool on);
    void EnableLinks();
    void ShowLine(KLLinkLabel* link, const QString& text);

    Ui::BatchFSSettings* m_pForm;
    QPointer<KLBatchOutputSettings> m_pSettings;
    KLOutputTransformationDialog* m_pTransformationDialog;
    KLBatchOutputCropDialog* m_pCropDialog;
};
