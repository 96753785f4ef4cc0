/*
 * Composites tiled images in bands of destination tile rows handed to KLParallelTileRows. Plain
 * placement assigns whole tiles where both tile grids line up and blends the remaining parts.
 */
#include "KLBandedCompositing.h"

#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLImage"
#include "KLTileBands.h"

void BlendOnInBands(const KLImage<KLRGBA32i, 128, 128>& source, const QRect& sourceRect, unsigned mode,
                    KLImage<KLRGBA32i, 128, 128>& destination, const QRect& destinationRect, double opacity,
                    bool preserveAlpha)
{
    const QRect area = destinationRect & destination.GetRect();
    // An image drawn onto itself goes through in one call, as one band could read rows another has
    // already changed.
    if (&source == &destination || sourceRect.isEmpty() || area.isEmpty())
        return BlendOn(source, sourceRect, mode, destination, destinationRect, opacity, preserveAlpha);
    // A band lies inside the destination rectangle, whose top-left corner
    // lands on the source rectangle's: its source part starts as far into
    // the source rectangle; BlendOn cuts what lies beyond either image.
    const QPoint toSource = sourceRect.topLeft() - destinationRect.topLeft();
    KLParallelTileRows(area, 128, [&](const QRect& band) {
        // With destination top 100 and source top 0, the band of rows 128 to 255 reads source rows
        // 28 to 155.
        BlendOn(source, band.translated(toSource) & sourceRect, mode, destination, band, opacity, preserveAlpha);
    });
}

void KLPlaceSource(const KLImage<KLRGBA32i, 128, 128>& source, const QRect& sourceRect,
                   KLImage<KLRGBA32i, 128, 128>& destination, const QRect& destinationRect)
{
    constexpr int side = 128;
    const QPoint shift = destinationRect.topLeft() - sourceRect.topLeft();
    // A shift of 256 or -128 keeps the grids aligned; with 100, a destination tile would straddle
    // source tiles.
    if (shift.x() % side != 0 || shift.y() % side != 0)
        return BlendOnInBands(source, sourceRect, KLBlendMode::Source, destination, destinationRect, 1.0, false);
    // The composed area in destination pixels, as BlendOn cuts it.
    const QRect area =
        destinationRect & destination.GetRect() & (sourceRect & source.GetRect()).translated(shift);
    KLParallelTileRows(area, side, [&](const QRect& band) {
        // The row comes from the band's top alone, so a band must stay within one tile row.
        const int row = band.top() / side;
        for (int column = band.left() / side; column <= band.right() / side; ++column)
        {
            const QRect tile(column * side, row * side, side, side);
            const QRect part = tile & band;
            // For an area spanning x 100 to 383, column 0 is blended so its first 100 pixels
            // survive; columns 1 and 2 are assigned if the band is full height.
            if (part == tile)
                *destination.GetTile(quint32(column), quint32(row)) = *source.GetTile(
                    quint32((tile.left() - shift.x()) / side), quint32((tile.top() - shift.y()) / side));
            else
                BlendOn(source, part.translated(-shift), KLBlendMode::Source, destination, part, 1.0, false);
        }
    });
}
