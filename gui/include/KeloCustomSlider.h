#pragma once
// A horizontal slider with any number of independent handles, each with its
// own id, value, bounds and fill. Handles are small triangles drawn into a
// cached picture; a handle is dragged from a press on it to the release.

#include "gui_export.h"

#include <QtGui/QBrush>
#include <QtWidgets/QWidget>

class KeloCustomSliderPrivate;

class GUI_EXPORT KeloCustomSlider : public QWidget
{
    Q_OBJECT
public:
    struct ControlParams
    {
        int minimum = 0;
        int maximum = 0;
        int value = 0;
        unsigned int id = 0;
        QBrush brush;
    };

    explicit KeloCustomSlider(QWidget* parent);
    ~KeloCustomSlider() override;

    void SetRange(int min, int max);
    // Returns the new handle's id.
    int AddControl(int min, int max, int value);
    void SetBrush(uint controlIndex, const QBrush& brush);

signals:
    void ValueChanged(uint controlIndex, int value);
    void NodeReleased();

public slots:
    void ChangeValue(uint controlIndex, int pos);
    void SetControlMax(uint controlIndex, int maxValue);
    void SetControlMin(uint controlIndex, int minValue);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KeloCustomSliderPrivate* d;
};
