/*
 * Averages the colour of one layer over a square around a point, optionally passing each pixel
 * through a colour transform first. Both public overloads forward to AverageColorOf. The result is
 * an invalid colour without a document or for a native format other than 0, and transparent black
 * when no pixel counted.
 */
#include "KLColorInfoHelper.h"

#include "KLColorTransformBase.h"
#include "KLDocumentInterface.h"

namespace
{
QColor AverageColorOf(const KLDocumentInterface* document, unsigned layer, const QPoint& point, int radius,
                      const KLColorTransformBase* transform)
{
    if (!document || document->GetNativeFormat() != 0)
        return QColor();
    QColor colour;
    colour.setRgb(0, 0, 0, 0);
    if (radius < 0)
        return colour;
    qint64 red = 0, green = 0, blue = 0, alpha = 0, count = 0;
    // Both ends are included: radius 0 reads one pixel, radius 1 reads 3 by 3.
    for (int x = point.x() - radius; x <= point.x() + radius; ++x)
    {
        for (int y = point.y() - radius; y <= point.y() + radius; ++y)
        {
            KLRGBA32i pixel;
            if (!document->CopyLayerRegion(layer, QPoint(x, y), &pixel))
                continue;
            if (transform)
                (*transform)(pixel);
            // Tested after the transform, which may change alpha. Transparent pixels leave the
            // count as well as the sums: one pixel of alpha 200 among eight transparent ones
            // averages to 200, not 22.
            if (pixel.a == 0)
                continue;
            red += pixel.r;
            green += pixel.g;
            blue += pixel.b;
            alpha += pixel.a;
            ++count;
        }
    }
    if (count > 0)
        colour.setRgb(int(red / count), int(green / count), int(blue / count), int(alpha / count));
    return colour;
}
} // namespace

QColor KLColorInfoHelper::AverageColor(const KLDocumentInterface* document, unsigned layer, const QPoint& point,
                                       int radius)
{
    return AverageColorOf(document, layer, point, radius, nullptr);
}

QColor KLColorInfoHelper::AverageColor(const KLDocumentInterface* document, unsigned layer, const QPoint& point,
                                       int radius, const KLColorTransformBase& transform)
{
    return AverageColorOf(document, layer, point, radius, &transform);
}
