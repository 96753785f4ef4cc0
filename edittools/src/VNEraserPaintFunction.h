#pragma once
// The eraser's paint function: dabs go unchanged into the additional layer,
// whose blend mode does the erasing, or filled with a colour when the eraser
// paints one.

#include "VNPaintFunction.h"

#include <QtGui/QColor>

class VNEraserPaintFunction : public VNPaintFunction
{
public:
    VNEraserPaintFunction() = default;

    void SetColor(const QColor& value) { color = value; }
    // 1: each dab is filled with the colour.
    void SetFillWithColor(int value) { fillWithColor = value; }

    void Clear() { ResetStroke(); }
    QRect PaintDab(const IBrush* brush, const QPointF& position, int index);

private:
    QColor color = Qt::transparent;
    int fillWithColor = 0;
};
