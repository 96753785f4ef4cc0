/*
 * Scales the canvas's longer side to longSide; a canvas with a zero width or height gives the full
 * square.
 */
#include "KLThumbnailFit.h"

QSize FitThumbnailSize(const QSize& canvas, int longSide)
{
    const double aspect = canvas.height() == 0 ? 1.0 : double(canvas.width()) / canvas.height();
    QSize size(longSide, longSide);
    if (aspect >= 1.0)
        size.setHeight(int(longSide / aspect));
    else if (aspect != 0.0)
        size.setWidth(int(longSide * aspect));
    return size;
}
