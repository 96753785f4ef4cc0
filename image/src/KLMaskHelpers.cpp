#include "KLMaskHelpers.h"

#include "KLImage"
#include "KLTileWalk.h"

#include <algorithm>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
constexpr int kMaskTileSize = 128;
constexpr int kTilePixels = kMaskTileSize * kMaskTileSize;
constexpr quint32 kOpaqueBlack = 0xFF000000u;

// A mask of the source's size whose every pixel, hidden ones included, is fill.
// The tiles all share one tile until a builder writes them.
RGBAImage FilledMask(const RGBAImage& source, quint32 fill)
{
    RGBAImage mask(unsigned(source.GetWidth()), unsigned(source.GetHeight()));
    mask.FillTiles(KLRGBA32i(fill));
    return mask;
}

// A filled mask in which rule(source pixel) replaces each pixel the source
// covers; hidden pixels keep the fill. rule returns the whole mask pixel, so
// it must leave the colour bytes 0.
template <class Rule>
RGBAImage MaskFromSource(const RGBAImage& source, quint32 fill, Rule rule)
{
    RGBAImage mask = FilledMask(source, fill);
    for (quint32 row = 0; row < mask.GetTilesDown(); ++row)
    {
        for (quint32 column = 0; column < mask.GetTilesAcross(); ++column)
        {
            int columns = 0;
            int rows = 0;
            source.GetTileSize(row, column, columns, rows);
            KLTileReadLock in(source.GetTile(column, row)->constData());
            KLTileWriteLock out(mask.GetTile(column, row)->data());
            const KLRGBA32i* from = reinterpret_cast<const KLRGBA32i*>(in.Data());
            KLRGBA32i* to = reinterpret_cast<KLRGBA32i*>(out.Data());
            for (int y = 0; y < rows; ++y, from += kMaskTileSize, to += kMaskTileSize)
                std::transform(from, from + columns, to, rule);
        }
    }
    return mask;
}

quint32 InvertedBits(unsigned int channels)
{
    return (channels & 1 ? 0x00FF0000u : 0u) | (channels & 2 ? 0x0000FF00u : 0u) | (channels & 4 ? 0x000000FFu : 0u)
           | (channels & 8 ? 0xFF000000u : 0u);
}
} // namespace

void InvertImage(RGBAImage& image, unsigned int channels)
{
    // 255 - byte is byte ^ 0xFF: one exclusive or per pixel does every chosen
    // channel at once.
    const quint32 bits = InvertedBits(channels);
    ForEachTileForWriting(image, [bits](KLRGBA32i* pixels, int, int) {
        for (int i = 0; i < kTilePixels; ++i)
            pixels[i].argb ^= bits;
    });
}

void CreateFromSourceMask(RGBAImage& mask, const RGBAImage& source)
{
    mask = MaskFromSource(source, kOpaqueBlack, [](const KLRGBA32i& pixel) {
        return KLRGBA32i(quint32((11 * pixel.r + 16 * pixel.g + 5 * pixel.b) >> 5) << 24);
    });
}

void CreateFromTransparancyMask(RGBAImage& mask, const RGBAImage& source)
{
    mask = MaskFromSource(source, 0u, [](const KLRGBA32i& pixel) { return KLRGBA32i(pixel.argb & 0xFF000000u); });
}

void CreateHideAllMask(RGBAImage& mask, const RGBAImage& source)
{
    mask = FilledMask(source, 0u);
}

void CreateRevealAllMask(RGBAImage& mask, const RGBAImage& source)
{
    mask = FilledMask(source, kOpaqueBlack);
}
