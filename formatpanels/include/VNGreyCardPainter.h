#pragma once
// The painter of the grey card outline: the outline's path drawn with a
// one-pixel pen of diagonal black and white stripes that move down one row
// every 200 ms, so that the outline shows as marching stripes on any picture.

#include "formatpanels_export.h"

#include "CustomGeometryPaint.h"

#include <QtCore/QObject>
#include <QtGui/QImage>

class FORMATPANELS_EXPORT VNGreyCardPainter : public QObject, public CustomGeometryPaint
{
public:
    // The item is the outline whose path is painted; it owns the painter.
    explicit VNGreyCardPainter(GeometryItem* item);
    ~VNGreyCardPainter() override;

    // The frame is not used: the stripes move with the painter's own timer.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget, int frame) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Q_DISABLE_COPY(VNGreyCardPainter)
    // 8 x 8, ARGB32: five black pixels a row at the columns y to y + 4
    // (modulo 8), white elsewhere.
    QImage m_pattern;
    int m_timer = -1;
};
