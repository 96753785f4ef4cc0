#pragma once
// Shows a brush tip as an ellipse: pointing sets its angle, dragging one of
// its two handles its roundness.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class GUI_EXPORT BrushRoundnessControl : public QWidget
{
    Q_OBJECT

public:
    explicit BrushRoundnessControl(QWidget* parent = nullptr);

    int GetAngle() const;
    int GetRoundness() const;

public slots:
    void SetAngle(int angle);
    void SetRoundness(int roundness);

signals:
    void AngleChanged(int angle);
    void RoundnessChanged(int roundness);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void AngleFrom(const QPointF& position);

    int angle = 0;
    int roundness = 100;
    bool draggingHandle = false;
};
