#include "GradientPictures.h"

#include "GradientTool_p.h"

#include <QtGui/QBrush>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

QPixmap GradientCheckerboard(int square)
{
    QPixmap texture(2 * square, 2 * square);
    texture.fill(Qt::white);
    QPainter painter(&texture);
    painter.fillRect(QRect(0, 0, square, square), Qt::gray);
    painter.fillRect(QRect(square, square, square, square), Qt::gray);
    return texture;
}

QPixmap GradientPicture(const Gradient& gradient, const QSize& size, const QBrush& checkerboard)
{
    if (size.isEmpty())
        return QPixmap();
    QLinearGradient across(0, 0, size.width(), 0);
    // One stop at a time: setColorAt keeps the stops ordered by position,
    // and an inner stop dragged past another keeps its place in the list.
    for (const QGradientStop& stop : GradientPrivate::ToGradientStops(gradient))
        across.setColorAt(stop.first, stop.second);
    across.setSpread(QGradient::PadSpread);
    QPixmap picture(size);
    QPainter painter(&picture);
    const QRect all(QPoint(0, 0), size);
    painter.fillRect(all, QColor(255, 255, 255, 255));
    painter.fillRect(all, checkerboard);
    painter.fillRect(all, across);
    return picture;
}
