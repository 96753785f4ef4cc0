#pragma once
// The brush picker a painting tool pops up at the pointer: size and hardness
// rows above a grid of brush thumbnails. Size and hardness changes go straight
// into the current brush. The brushes belong to the tool.

#include "gui_export.h"

#include "KLWidget.h"

#include <memory>

class BrushView;
class IBrush;

namespace Ui
{
class BrushSelectWidget;
}

class GUI_EXPORT SelectBrushWidget : public KLWidget
{
    Q_OBJECT

public:
    enum Property
    {
        Hardness = 0
    };

    SelectBrushWidget(const QString& title, QWidget* parent);
    explicit SelectBrushWidget(QWidget* parent);
    ~SelectBrushWidget() override;

    bool AddBrush(IBrush* brush);
    void RemoveBrush(IBrush* brush);
    void Clear();
    IBrush* CurrentBrush() const;
    // Reloads the controls from the current brush and announces it.
    void UpdateCurrentBrushParams();
    void ShowProperty(Property property, bool show);
    void Popup(const QPoint& position);

public slots:
    void SetCurrentBrush(IBrush* brush);
    // Someone else changed the brush.
    void UpdateCurrentBrush(IBrush* brush);
    void SetSizeValue(int size);
    void SetHardnessValue(int hardness);
    void SetSpacing(int spacing);

signals:
    void BrushChanged(IBrush* brush);
    void BrushChangeParams(IBrush* brush);
    void BrushChangeSize(IBrush* brush);
    void BrushChangeSize(int size);
    void BrushChangeHardness(IBrush* brush);
    void BrushChangeHardness(int hardness);

protected:
    void WindowDeactivated(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void BrushSelect(IBrush* brush);

private:
    void BuildForm();
    void Init();
    void LoadControls();

    std::unique_ptr<Ui::BrushSelectWidget> form;
    BrushView* view = nullptr;
    IBrush* currentBrush = nullptr;
};
