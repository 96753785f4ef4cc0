/*
 * Prepares and runs one healing pass on copies. The stroke rectangle is first narrowed to the
 * marks inside the selection, then widened and clipped, and the result decides which tiles of the
 * marks and of the layer are copied. The copies are made under read locks that are released before
 * the slow inpainting starts. An early return leaves the images empty or unhealed, so the caller
 * gets no separate failure signal.
 */
#include "VNSpotHealingFinilizer.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLInpaintIterative.h"
#include "KLSelectionMaskHelper.h"

VNSpotHealingFinilizer::VNSpotHealingFinilizer(KLDocumentInterface* document, int layer, const QRect& strokeRect)
    : strokeRect(strokeRect)
    , document(document)
    , layer(layer)
{
}

void VNSpotHealingFinilizer::Run()
{
    if (!document || layer < 0)
        return;
    const uint i = uint(layer);
    layerRect = document->GetLayerOffset(i);
    // The tool layer lies at its own place; the marks are read there.
    const QRect marksAt = document->GetAdditionalLayerRect(i);
    if (document->HasSelection())
    {
        // Marks outside the selection do not widen the treated area.
        const QRect inSelection = strokeRect & document->GetSelectionBoundingRect();
        document->LockAdditionalLayerForRead(i);
        const Image* marks = document->GetAdditionalLayer(i);
        // The marks are addressed from their own top left corner: with marks at (100, 50),
        // document x 130 is x 30 here. The result is shifted back below.
        const QRect crossed = marks && !inSelection.isEmpty()
                                  ? KLSelectionMaskHelper::CrossSelection(*marks, inSelection.translated(-marksAt.topLeft()))
                                  : QRect();
        document->UnlockAdditionalLayer(i);
        strokeRect = crossed.isEmpty() ? QRect() : crossed.translated(marksAt.topLeft());
    }
    // Columns 10 to 19 become 7 to 22. Widening an empty rectangle would make it non-empty, hence
    // the test.
    treatedArea = strokeRect.isEmpty() ? QRect() : strokeRect.adjusted(-3, -3, 3, 3);
    strokeRect &= layerRect;
    treatedArea &= layerRect;
    // Marks outside the layer: nothing to heal.
    if (treatedArea.isEmpty())
        return;
    Image mask;
    QRect maskRect;
    document->LockAdditionalLayerForRead(i);
    if (const Image* marks = document->GetAdditionalLayer(i))
        mask = marks->GetTiles(treatedArea.translated(-marksAt.topLeft()), &maskRect);
    document->UnlockAdditionalLayer(i);
    {
        KLDocumentLayerLockerForRead locker(document, i);
        if (const Image* pixels = document->GetLayerImage(i))
            result = pixels->GetTiles(treatedArea.translated(-layerRect.topLeft()), &resultRect);
    }
    savedCopy = result;
    savedRect = resultRect;
    if (mask.IsEmpty() || result.IsEmpty())
        return;
    KLInpaintIterative inpaint(result, mask, resultRect, maskRect);
    // Each call does one pass; false ends the loop.
    while (inpaint())
    {
    }
}
