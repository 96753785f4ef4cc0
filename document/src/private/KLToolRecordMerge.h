#pragma once
// The pixel work behind a layer's temporary tool records: the tile-aligned
// snapshot that starts a record's source image, the merges that lay the tool
// image over the layer (or its mask) into that source image, and the copies of
// the tool image over a rectangle. Every rectangle is in canvas coordinates and
// already clipped to the canvas; each image is found through its own offset.

#include "KLLayerRecords.h"

namespace KLToolRecordMerge
{
using Image = KLDocumentInterface::Image;

// What a mask is worth outside its image: opaque for reveal, nothing for hide.
KLRGBA32i MaskBackground(bool maskType);

// The image placed at offset over the canvas rectangle, starting on the
// image's tile grid up to 127 pixels before the rectangle, made by sharing the
// image's tiles; the rest holds fill. snapshotOffset receives its position.
Image TileAlignedSnapshot(const Image& image, const QPoint& offset, const QRect& canvas, const KLRGBA32i& fill,
                          QPoint* snapshotOffset);

// The layer merge over rect: the tool record's image laid over the layer's
// pixels, stored into the record's source image.
void MergeLayer(AdditionalLayerData& record, const Image& layer, const QPoint& layerOffset, const QRect& rect);
// The mask merge over rect: the tool record's image laid over the mask.
void MergeMask(AdditionalLayerData& record, const Image& mask, const QPoint& maskOffset, bool maskType,
               const QRect& rect);
// The same merges limited by the selection.
void MergeLayerInSelection(AdditionalLayerData& record, const Image& layer, const QPoint& layerOffset,
                           const Image& selection, const QPoint& selectionOffset, const QRect& rect);
void MergeMaskInSelection(AdditionalLayerData& record, const Image& mask, const QPoint& maskOffset, bool maskType,
                          const Image& selection, const QPoint& selectionOffset, const QRect& rect);

// The tool image over target (canvas rectangle target) clipped to canvas: the
// layer form with mode 0 and the record's keep-alpha bit, the mask form with
// the record's blend mode as it is.
Image CopyToolRect(const AdditionalLayerData& record, const QRect& target, const QRect& canvas, bool maskForm,
                   bool layerMaskType);
} // namespace KLToolRecordMerge
