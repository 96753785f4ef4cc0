#pragma once
// The brush panel of the painting tools: the tool's brushes as thumbnails,
// every parameter of the current brush, the tool's opacity, a live stroke
// preview, and buttons to save, delete, import and create brushes. Parameter
// changes go straight into the current brush and are announced; the other
// actions are left to the owning tool, which owns every brush.

#include "gui_export.h"

#include "KLWidget.h"

#include <memory>

class IBrush;
class KLBrushSettingsPrivate;

class GUI_EXPORT KLBrushSettings : public KLWidget
{
    Q_OBJECT

public:
    enum DynamicProperty
    {
        SizeDynamics = 1,
        ColorDynamics = 2,
        Airbrush = 3,
        Opacity = 4,
        Hardness = 5
    };

    explicit KLBrushSettings(QWidget* parent = nullptr);
    ~KLBrushSettings() override;

    bool AddBrush(IBrush* brush);
    void RemoveBrush(IBrush* brush);
    // The current brush and the controls stay as they were.
    void Clear();
    IBrush* GetCurrentBrush() const;
    bool EnableDynamicProperty(DynamicProperty property, bool on);

public slots:
    bool SetCurrentBrush(IBrush* brush);
    // Someone else changed the brush.
    void BrushParamsChanged(IBrush* brush);
    void SetSize(int size);
    void SetSpacing(int spacing);
    void SetHardness(int hardness);
    void SetOpacity(int opacity);
    void EnableSave(bool on);
    void EnableImportFromDocument(bool on);
    void EnableImportFromClipboard(bool on);
    void EnableImportFromFile(bool on);
    void IncreaseBrush();
    void ShrinkBrush();
    void Increase25Brush();
    void Shrink25Brush();
    void FirstBrush();
    void LastBrush();
    void NextBrush();
    void PreviousBrush();

signals:
    void OpacityChanged(int opacity);
    void SizeChanged(int size);
    void SpacingChanged(int spacing);
    void HardnessChanged(int hardness);
    void BrushParameterChanged(IBrush* brush);
    void CurrentBrushChanged(IBrush* brush);
    void NewBrush(const IBrush* brush);
    void SavePreset();
    void DeletePreset();
    void ImportFromDocument();
    void ImportFromClipboard();
    void ImportFromFile(QString path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void OnSizeChanged(int value);
    void OnSpacingChanged(int value);
    void OnHardnessChanged(int value);
    void OnAngleChanged(int value);
    void OnRoundnessChanged(int value);
    void OnAirbrushIntesityChanged(int value);
    void OnSizeDynamicsStepsChanged(int value);
    void OnSizeDynamicsMinSizeChanged(int value);
    void OnColorDynamicsStepsChanged(int value);
    void OnFlipXChanged(bool on);
    void OnFlipYChanged(bool on);
    void OnUseRoundness(bool on);
    void OnUseAirbrush(bool on);
    void OnUseSizeDynamics(bool on);
    void OnUseColorDynamics(bool on);
    void OnImport();
    void OnImportFromFile();
    void OnClipboardDataChanged();
    void OnNewBrush();
    void UpdateBrushPreview(IBrush* brush);

private:
    friend class KLBrushSettingsPrivate;
    std::unique_ptr<KLBrushSettingsPrivate> d;
};
