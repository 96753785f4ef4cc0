#pragma once
// A finished stroke's pixels become the layer's (or its mask's): whole tiles
// of the tool layer's source image, which holds the layer with the stroke
// applied, replace the layer's tiles under the stroke, the layer growing
// (and its origin moving by whole tiles) where the stroke went past it. No
// pixel is copied; the undo and redo images share the tiles.

#include "KLImage"

#include <QtCore/QRect>

class KLDocumentInterface;

namespace VNStrokeCommit
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// What the undo step of a committed stroke needs.
struct Change
{
    bool committed = false;
    QRect redoGeometry;
    QRect undoGeometry;
    Image undoImage;
    QRect undoImageRect = QRect(0, 0, -1, -1);
    Image redoImage;
    QRect redoImageRect;
};

// Commits the stroke of rectangle dirty (document pixels) on layer index of
// document, into the mask when toMask, and removes the tool layer (or mask).
// Nothing is committed for an empty stroke, one with nothing inside the
// selection, or a layer without pixels to replace. An exception of the tile
// store (its tile limit) passes on with the layer unchanged; the caller
// removes the tool layer.
Change Commit(KLDocumentInterface* document, bool toMask, int index, const QRect& dirty);

// Removes the tool layer (or mask) of the layer.
void RemoveToolLayer(KLDocumentInterface* document, bool toMask, int index);
} // namespace VNStrokeCommit
