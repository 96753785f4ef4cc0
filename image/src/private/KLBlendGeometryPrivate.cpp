/*
 * Works out which destination pixels a compositing call covers, and the offsets from there to the
 * source and mask pixels.
 */
#include "KLBlendGeometryPrivate.h"

KLBlendGeometryPrivate::KLBlendGeometryPrivate(const QRect& sourceBounds, const QRect& sourceRect,
                                               const QRect& destinationBounds, const QRect& destinationRect)
    : m_destinationCorner(destinationRect.topLeft())
    , m_toSource(sourceRect.topLeft() - destinationRect.topLeft())
{
    // Both rectangles are moved to the origin, so the intersection is their common size: 100x50
    // and 80x60 give 80x50.
    const QRect common =
        sourceRect.translated(-sourceRect.topLeft()) & destinationRect.translated(-destinationRect.topLeft());
    m_region = common.translated(m_destinationCorner) & destinationBounds & sourceBounds.translated(-m_toSource);
}

void KLBlendGeometryPrivate::PlaceMask(const QRect& maskBounds, const QRect& maskRect)
{
    m_toMask = maskRect.topLeft() - m_destinationCorner;
    // The mask area is brought back to destination coordinates before it is intersected with the
    // region.
    m_masked = m_region & (maskRect & maskBounds).translated(-m_toMask);
}
