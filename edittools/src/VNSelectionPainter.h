#pragma once
// The painter of a selection outline on the canvas: draws the outline of its
// geometry item as a line one device pixel wide at every zoom.

#include "CustomGeometryPaint.h"

#include <QtCore/QObject>

class GeometryItem;

class VNSelectionPainter : public QObject, public CustomGeometryPaint
{
    Q_OBJECT
public:
    explicit VNSelectionPainter(GeometryItem* item);
    ~VNSelectionPainter() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget, int frame) override;

private:
    Q_DISABLE_COPY(VNSelectionPainter)
};
