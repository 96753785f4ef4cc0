/*
 * Draws a geometry item's outline with a pen whose brush is an 8 by 8 tile of diagonal stripes.
 * The constructor paints the tile and starts a timer; each tick shifts the tile's rows, so the
 * next paint shows the stripes moved along.
 */
#include "VNGreyCardPainter.h"

#include "GeometryItem.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>

#include <cstring>

VNGreyCardPainter::VNGreyCardPainter(GeometryItem* item)
    : CustomGeometryPaint(item)
    , m_pattern(8, 8, QImage::Format_ARGB32)
{
    m_pattern.fill(QColor(255, 255, 255, 255));
    {
        QPainter painter(&m_pattern);
        for (int y = 0; y < 8; ++y)
        {
            // Five dark pixels per row, each row one step further right and wrapped at the edge:
            // row 6 covers 6 to 7 and 0 to 2.
            painter.drawLine(y, y, y + 4, y);
            if (y >= 4)
                painter.drawLine(0, y, y - 4, y);
        }
    }
    m_timer = startTimer(200, Qt::CoarseTimer);
}

VNGreyCardPainter::~VNGreyCardPainter()
{
    if (m_timer != -1)
        killTimer(m_timer);
}

void VNGreyCardPainter::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*, int)
{
    const QPainterPath& path = item()->geometryPath();
    if (path.isEmpty())
        return;
    QPen pen(QBrush(m_pattern), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // Cosmetic, so the line keeps its width of one pixel at any zoom.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}

void VNGreyCardPainter::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
    {
        QObject::timerEvent(event);
        return;
    }
    // Down one row, cyclically: the last row comes back on top.
    const QImage previous = m_pattern.copy();
    // The rows come from a separate copy, because row 1 needs the old row 0, which has just been
    // overwritten.
    for (int y = 0; y < 8; ++y)
        std::memcpy(m_pattern.scanLine(y), previous.constScanLine((y + 7) % 8), size_t(m_pattern.bytesPerLine()));
}
