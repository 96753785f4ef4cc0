#pragma once
// A widget that fills itself with a brush: a colour swatch or a gradient
// preview.

#include "gui_export.h"

#include <QtGui/QBrush>
#include <QtWidgets/QWidget>

class GUI_EXPORT KLColorWidget : public QWidget
{
public:
    explicit KLColorWidget(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLColorWidget() override;

    void SetBackgroundBrush(const QBrush& brush);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush m_brush;
};
