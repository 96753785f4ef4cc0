/*
 * The state behind a ControlNode: its geometry, colours, cursors, mouse state and the nodes bound
 * to it.
 */
#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtGui/QPainterPath>

class ControlNode;

class ControlNodePrivate
{
public:
    /* Centred on the node's origin, so its position is the middle of the square. */
    QRectF nodeRect{-5, -5, 10, 10};
    QSet<ControlNode*> boundNodes;
    QCursor hoverCursor;
    QCursor leftPressCursor;
    QCursor rightPressCursor;
    QPainterPath shape;
    QColor normalColor;
    QColor pressedColor;
    QPainterPath label;
    int buttonState = 0;
    bool defaultMoveProcessing = true;
    bool hidden = false;
    bool inverseColor = false;
    bool sunken = false;
    bool shapeAsBoundRect = false;
};
