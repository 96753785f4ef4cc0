/*
 * Joins the hairline path item to QObject so that a graphics item can have a signal, with
 * itemChange overridden as the hook where Qt announces position changes.
 */
#pragma once
// A movable path stroke that reports its moves.

#include "PathStrokeItem.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>

class SHAPEKERNEL_EXPORT PathStrokeElement : public QObject, public PathStrokeItem
{
    Q_OBJECT

public:
    PathStrokeElement(const QPainterPath& path, QGraphicsItem* parent);
    explicit PathStrokeElement(QGraphicsItem* parent);

signals:
    void positionChanged(QPointF newPos);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
};
