/*
 * Forms the two halves of a round trip: Premultiplied copies the straight words out, and
 * StoreChanged compares the painted copy with those same words, which must not change in between.
 */
#include "KLStraightPainting.h"

#include <new>

namespace KLStraightPainting
{
QImage Premultiplied(const uchar* memory, int width, int height, int bytesPerLine)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < height; ++y)
    {
        // Widened before the multiplication, so a large row offset does not overflow int.
        const QRgb* straight = reinterpret_cast<const QRgb*>(memory + qsizetype(y) * bytesPerLine);
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qPremultiply(straight[x]);
    }
    return image;
}

void StoreChanged(const QImage& painted, uchar* memory, int bytesPerLine)
{
    for (int y = 0; y < painted.height(); ++y)
    {
        QRgb* straight = reinterpret_cast<QRgb*>(memory + qsizetype(y) * bytesPerLine);
        const QRgb* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        for (int x = 0; x < painted.width(); ++x)
        {
            // An untouched 0x00FF0000 premultiplies to 0 and matches, so it keeps its red;
            // dividing back would give 0.
            if (line[x] != qPremultiply(straight[x]))
                straight[x] = qUnpremultiply(line[x]);
        }
    }
}
} // namespace KLStraightPainting
