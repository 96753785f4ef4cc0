/*
 * Prepares one eraser dab and lays it into the additional image, with the colour fill applied
 * before the scatter.
 */
#include "VNEraserPaintFunction.h"

#include "private/VNDabColoring.h"

QRect VNEraserPaintFunction::PaintDab(const IBrush* brush, const QPointF& position, int index)
{
    QImage dab = DabImage(brush, index);
    if (fillWithColor == 1)
        VNDabColoring::Fill(dab, color);
    Scatter(brush, dab);
    return LayDab(dab, position, false);
}
