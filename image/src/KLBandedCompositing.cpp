#include "KLBandedCompositing.h"

#include "KLCompositing.h"
#include "KLImage"
#include "KLTileBands.h"

void BlendOnInBands(const KLImage<KLRGBA32i, 128, 128>& source, const QRect& sourceRect, unsigned mode,
                    KLImage<KLRGBA32i, 128, 128>& destination, const QRect& destinationRect, double opacity,
                    bool preserveAlpha)
{
    const QRect area = destinationRect & destination.GetRect();
    if (&source == &destination || sourceRect.isEmpty() || area.isEmpty())
        return BlendOn(source, sourceRect, mode, destination, destinationRect, opacity, preserveAlpha);
    // A band lies inside the destination rectangle, whose top-left corner
    // lands on the source rectangle's: its source part starts as far into
    // the source rectangle; BlendOn cuts what lies beyond either image.
    const QPoint toSource = sourceRect.topLeft() - destinationRect.topLeft();
    KLParallelTileRows(area, 128, [&](const QRect& band) {
        BlendOn(source, band.translated(toSource) & sourceRect, mode, destination, band, opacity, preserveAlpha);
    });
}
