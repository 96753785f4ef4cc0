#pragma once
// An angle dial: an ellipse with one radius pointing at the value, from -180
// to 180 degrees counter-clockwise from the right. The value follows the
// direction of the mouse from the centre while the left button is held.

#include "gui_export.h"

#include <QtWidgets/QAbstractSlider>

class KLAngleSliderPrivate;

class GUI_EXPORT KLAngleSlider : public QAbstractSlider
{
    Q_OBJECT
public:
    explicit KLAngleSlider(QWidget* parent);
    ~KLAngleSlider() override;

    // Turns the drawing clockwise by this many degrees; the value stays.
    void SetBasePosition(double degrees);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    KLAngleSliderPrivate* d;
};
