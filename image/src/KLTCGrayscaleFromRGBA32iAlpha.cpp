/*
 * Turns 32-bit pixels into opaque greys whose level is their former alpha, through one shared
 * formula for raw memory, tiled images, QImage and single pixels.
 */
#include "KLTCGrayscaleFromRGBA32iAlpha.h"

#include "KLTileWalk.h"

#include <QtGui/QImage>

namespace
{
inline quint32 GreyFromAlpha(quint32 word)
{
    // The product copies alpha into the three lower bytes: alpha 0x80 gives 0xFF808080. A second
    // pass would give white, since alpha is 255 by then.
    return 0xFF000000u | (word >> 24) * 0x010101u;
}

// A plain loop over contiguous words, so that the compiler vectorises it.
void GreyFromAlphaRun(quint32* words, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        words[i] = GreyFromAlpha(words[i]);
}
} // namespace

KLTCGrayscaleFromRGBA32iAlpha::~KLTCGrayscaleFromRGBA32iAlpha() = default;

void KLTCGrayscaleFromRGBA32iAlpha::operator()(void* pixels, unsigned length) const
{
    // The length counts bytes; one to three bytes left over at the end stay untouched.
    if (pixels)
        GreyFromAlphaRun(static_cast<quint32*>(pixels), length / 4);
}

void KLTCGrayscaleFromRGBA32iAlpha::operator()(KLImage<KLRGBA32i, 128, 128>& image) const
{
    ForEachTileForWriting(image, [](KLRGBA32i* tile, int, int) {
        GreyFromAlphaRun(reinterpret_cast<quint32*>(tile), KLTileData::Bytes / 4);
    });
}

void KLTCGrayscaleFromRGBA32iAlpha::operator()(QImage& image) const
{
    // Lines of narrower pixels are shorter than width * 4 bytes.
    if (image.depth() != 32)
        return;
    for (int y = 0; y < image.height(); ++y)
        GreyFromAlphaRun(reinterpret_cast<quint32*>(image.scanLine(y)), unsigned(image.width()));
}

void KLTCGrayscaleFromRGBA32iAlpha::operator()(unsigned int& pixel) const
{
    pixel = GreyFromAlpha(pixel);
}

// Does nothing, because the colours are gone and alpha has become 255.
void KLTCGrayscaleFromRGBA32iAlpha::Invert(void*, unsigned) const {}
