/*
 * Fills its whole rectangle with one brush, at first the palette's window brush, and repaints when
 * SetBackgroundBrush replaces it.
 */
#include "KLColorWidget.h"

#include <QtGui/QPainter>

KLColorWidget::KLColorWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_brush(palette().brush(QPalette::Current, QPalette::Window))
{
}

KLColorWidget::~KLColorWidget() = default;

void KLColorWidget::SetBackgroundBrush(const QBrush& brush)
{
    m_brush = brush;
    update();
}

void KLColorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_brush);
}
