#pragma once
// How a replace colour record becomes the arguments of its flood fill, shared
// by the widget's preview and the adjustment: the corner where the fill starts,
// the fill pixel and the tolerance pixel. Stored values outside what the
// controls give are limited, so that every byte stays within 0..255.

#include "adjustpanels_export.h"
#include "KLPixelTypes.h"

#include <QtCore/QPoint>

class QColor;

namespace KLReplaceColorFill
{
// 0 left top, 1 right top, 2 left bottom, 3 right bottom of an image of the
// size; (0, 0) for any other position.
ADJUSTPANELS_EXPORT QPoint StartPoint(int position, int width, int height);
// The colour's red, green and blue with the alpha opacity * 255 / 100
// (truncated), the alpha limited to 0..255.
ADJUSTPANELS_EXPORT KLRGBA32i FillPixel(const QColor& color, int opacity);
// All four bytes the tolerance, limited to 0..255.
ADJUSTPANELS_EXPORT KLRGBA32i TolerancePixel(int tolerance);
} // namespace KLReplaceColorFill
