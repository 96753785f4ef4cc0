#pragma once
// The dialog that edits how a batch places each output image on its canvas:
// the angle and margins, the background (a colour, a pattern or an image),
// the blending of both, a drop shadow and the canvas size. Every shown change
// is announced, so that a preview can follow the edit while the dialog runs.

#include "KLBatchOutputSettings.h"
#include "KLDialog.h"
#include "gui_export.h"

class GUI_EXPORT KLOutputTransformationDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLOutputTransformationDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLOutputTransformationDialog() override;

    // Keeps the transformation as the one Reset All returns to and shows it.
    void SetTransformation(const KLBatchOutputSettings::Transformation& transformation);
    // The transformation the controls show; the pattern picture stays null.
    KLBatchOutputSettings::Transformation GetTransformation() const;

    // 0 colour, 1 pattern, 2 image; 0 when no kind is selected.
    int GetBackgroundType() const;
    // Another value keeps the selected kind.
    void SetBackgroundType(int type);
    void SetPattern(int index, const QPoint& offset);

signals:
    void DataChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnPatternChanged(int index);
    void OnShowPatternList(bool shown);
    void OnSelectBackgroundColor();
    void OnSelectShadowColor();
    void OnSelectImage();
    void OnBackgroundType(bool selected);
    void OnIntValueChanged(int value);
    void OnShadowEnabled(bool enabled);
    void OnUseTransformation(bool used);
    void OnResetAll();
    void OnDataChanged();
    void OnCustomSizeTypeChanged(bool custom);
    void OnCustomWithChanged(int width);
    void OnCustomHeightChanged(int height);

private:
    class Private;
    Private* d;
};
