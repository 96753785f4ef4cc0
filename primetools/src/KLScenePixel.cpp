/*
 * Converts scene coordinates to document pixels and pixels back to their centres, one axis at a
 * time.
 */
#include "KLScenePixel.h"

namespace KLScenePixel
{
int ToPixel(double coordinate)
{
    // 2.7 gives 2; -0.5 becomes -1.499 and gives -1; -0.0005 becomes -0.9995 and gives 0.
    return coordinate >= 0 ? int(coordinate) : int(coordinate - 0.999);
}

QPoint ToPixel(const QPointF& scenePoint)
{
    return QPoint(ToPixel(scenePoint.x()), ToPixel(scenePoint.y()));
}

bool IsOnDocument(const QPoint& pixel, const QSize& documentSize)
{
    return pixel.x() >= 0 && pixel.x() <= documentSize.width() - 1 && pixel.y() >= 0
           && pixel.y() <= documentSize.height() - 1;
}

double PixelCentre(int pixel)
{
    // Pixel 3 gives 3.5 and pixel -1 gives -1.5.
    return pixel >= 0 ? pixel + 0.5 : pixel - 0.5;
}

QPointF PixelCentre(const QPoint& pixel)
{
    return QPointF(PixelCentre(pixel.x()), PixelCentre(pixel.y()));
}
} // namespace KLScenePixel
