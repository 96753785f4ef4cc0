#pragma once
// The painter of a selection outline on the canvas (marching ants): draws the
// outline of its geometry item as a line one device pixel wide at every zoom,
// filled with diagonal black and white stripes that move one pixel along the
// outline every 200 ms. The geometry item owns the painter; the item's own
// animation repaints it.

#include "CustomGeometryPaint.h"

#include <QtCore/QObject>
#include <QtGui/QImage>

class GeometryItem;

class VNSelectionPainter : public QObject, public CustomGeometryPaint
{
    Q_OBJECT
public:
    explicit VNSelectionPainter(GeometryItem* item);
    ~VNSelectionPainter() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget, int frame) override;

    // The 8 x 8 stripe pattern as it stands, and the id of the timer that
    // moves it (-1 when none runs).
    const QImage& GetPattern() const;
    int GetTimerId() const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Q_DISABLE_COPY(VNSelectionPainter)
    QImage m_pattern;
    int m_timerId = -1;
};
