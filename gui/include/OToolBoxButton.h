#pragma once
// A button of the tool box. It only reports presses: activating the tool is
// the business of the tool that owns the button, which also sets the
// button's checked state.

#include "gui_export.h"

#include <QtWidgets/QToolButton>

class GUI_EXPORT OToolBoxButton : public QToolButton
{
    Q_OBJECT
public:
    explicit OToolBoxButton(QWidget* parent);
    ~OToolBoxButton() override;

signals:
    void LMousePressed(OToolBoxButton* button);
    void RMousePressed(OToolBoxButton* button);

protected:
    // A press never toggles the button by itself.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
