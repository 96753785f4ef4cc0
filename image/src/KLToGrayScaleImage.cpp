#include "KLToGrayScaleImage.h"

#include "KLStraightImage.h"
#include "KLTileWalk.h"

#include <QtGui/QImage>

namespace
{
// Words 0xAARRGGBB, the layout of KLRGBA32i and of QImage::Format_ARGB32; a
// plain loop over contiguous words, so that the compiler vectorises it.
void GreyRow(quint32* words, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const quint32 word = words[i];
        const quint32 grey = (11 * ((word >> 16) & 0xFF) + 16 * ((word >> 8) & 0xFF) + 5 * (word & 0xFF)) >> 5;
        words[i] = (word & 0xFF000000u) | grey * 0x010101u;
    }
}
} // namespace

void KLToGrayScaleImage::operator()(KLImage<KLRGBA32i, 128, 128>& image) const
{
    ForEachTileForWriting(image, [](KLRGBA32i* tile, int columns, int rows) {
        for (int y = 0; y < rows; ++y)
            GreyRow(reinterpret_cast<quint32*>(tile + y * 128), columns);
    });
}

void KLToGrayScaleImage::operator()(QImage& image) const
{
    image = KLStraightImage(image);
    for (int y = 0; y < image.height(); ++y)
        GreyRow(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
}
