/*
 * Combines a tool record's image with the pixels of a layer or mask and writes the outcome into
 * the record's source image. A plain merge takes the pixels under rect, lays the tool image on
 * them while holding the record's lock, then stores them. A merge within a selection first draws
 * the tool image alone on a fresh picture and then lays that picture through the selection.
 * Rectangles stay in canvas coordinates until a step subtracts the offset of the image it
 * addresses.
 */
#include "KLToolRecordMerge.h"

#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLGenericRGBABlendFunction.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

namespace KLToolRecordMerge
{
namespace
{
// Has to be a power of two, because AlignedStart uses ToolTile - 1 as a bit mask, and has to match
// the tile size of Image, because the snapshot passes tile numbers to SetTiles.
const int ToolTile = 128;
// The lowest lock bit of a layer: the tool keeps the layer's alpha.
const int KeepAlphaBit = 0x01;

// Gives the position in -127 to 0 that differs from offset by whole tiles: 10 gives -118, -10
// stays -10, and 128 gives 0. The bit mask also yields a remainder of 0 to 127 for negative
// offsets, which the % operator would not.
int AlignedStart(int offset)
{
    const int a = offset & (ToolTile - 1);
    return a == 0 ? 0 : a - ToolTile;
}

// Division truncates towards zero, so a negative remainder needs one more step down: -10 gives
// tile -1, not 0, while -128 gives exactly -1.
int FloorTile(int v)
{
    return v / ToolTile - (v % ToolTile < 0 ? 1 : 0);
}

// The mask background that a blend function sees outside the tool mask.
KLRGBA32i ToolMaskOutside(bool maskType)
{
    // Opaque white for a revealing mask, unlike the opaque black of MaskBackground, so the two are
    // not interchangeable.
    return maskType ? KLRGBA32i(0xFFFFFFFFu) : KLRGBA32i(0u);
}

void FillRect(Image& image, const QRect& rect, const KLRGBA32i& fill)
{
    // The strips from FillOutside are often empty; a negative width would turn into a huge
    // unsigned size below.
    if (rect.isEmpty())
        return;
    Image filled(unsigned(rect.width()), unsigned(rect.height()));
    filled.Fill(fill);
    BlendOn(filled, filled.GetRect(), KLBlendMode::Source, image, rect, 1.0, false);
}

// Fills the part of shared right of and below inside.
void FillOutside(Image& image, const QRect& shared, const QRect& inside, const KLRGBA32i& fill)
{
    // The right strip takes the full height with the corner, and the bottom strip stops at
    // inside's right edge, so no pixel is filled twice.
    FillRect(image, QRect(QPoint(inside.right() + 1, shared.top()), shared.bottomRight()), fill);
    FillRect(image, QRect(QPoint(shared.left(), inside.bottom() + 1), QPoint(inside.right(), shared.bottom())), fill);
}

// The mask over rect on its background, as an image of rect's size.
Image MaskContent(const Image& mask, const QPoint& maskOffset, bool maskType, const QRect& rect)
{
    Image content(unsigned(rect.width()), unsigned(rect.height()));
    content.Fill(MaskBackground(maskType));
    BlendOn(mask, rect.translated(-maskOffset), KLBlendMode::Source, content, content.GetRect(), 1.0, false);
    return content;
}

void StoreIntoSource(AdditionalLayerData& record, const Image& merged, const QRect& inMerged, const QRect& rect)
{
    BlendOn(merged, inMerged, KLBlendMode::Source, record.sourceImage, rect.translated(-record.sourceOffset), 1.0,
            false);
}

// The tool image of the record over rect laid onto q at inQ with the
// record's tool mask when it is enabled.
void LayTool(const AdditionalLayerData& record, const QRect& rect, unsigned mode, Image& q, const QRect& inQ,
             double opacity, bool keepAlpha)
{
    // The same canvas area has a different place in each image: a rect starting at x 300 starts at
    // 44 in a tool image whose offset is 256.
    const QRect inTool = rect.translated(-record.toolImageOffset);
    if (record.maskEnabled)
        BlendMaskOn(record.toolImage, inTool, mode, q, inQ, opacity, record.toolMask,
                    rect.translated(-record.toolMaskOffset), record.maskType, keepAlpha);
    else
        BlendOn(record.toolImage, inTool, mode, q, inQ, opacity, keepAlpha);
}

// The tool image of the record laid onto q through a blend function or the
// built-in blends, as the layer and mask merges share it.
void ApplyFunction(AdditionalLayerData& record, const QRect& rect, Image& q, const QRect& inQ)
{
    const QRect inTool = rect.translated(-record.toolImageOffset);
    if (record.maskEnabled)
        record.blendFunction->BlendWithMask(record.toolImage, q, record.toolMask, ToolMaskOutside(record.maskType),
                                            inTool, inQ, rect.translated(-record.toolMaskOffset));
    else
        record.blendFunction->Blend(record.toolImage, q, inTool, inQ);
}

// The tool image put onto a fresh picture of rect's size (mode 3).
Image ToolPicture(AdditionalLayerData& record, const QRect& rect, const KLRGBA32i& fill)
{
    Image q(unsigned(rect.width()), unsigned(rect.height()));
    q.Fill(fill);
    // Held until this function returns. MergeInSelection takes the same lock again afterwards, so
    // a caller must not already hold it unless the lock is recursive.
    QWriteLocker locker(record.lock.data());
    LayTool(record, rect, KLBlendMode::Source, q, q.GetRect(), 1.0, false);
    return q;
}

void MergeInSelection(AdditionalLayerData& record, Image& p, const QRect& inP, const KLRGBA32i& fill, unsigned mode,
                      bool keepAlpha, const Image& selection, const QPoint& selectionOffset, const QRect& rect)
{
    // The tool's own mask is used up in this step, which leaves the mask argument of the next one
    // free for the selection. This step runs at full opacity, so that the record's opacity counts
    // once, below.
    const Image q = ToolPicture(record, rect, fill);
    const QRect inSelection = rect.translated(-selectionOffset);
    {
        QWriteLocker locker(record.lock.data());
        if (record.blendFunction)
            record.blendFunction->BlendWithMask(q, p, selection, KLRGBA32i(0u), q.GetRect(), inP, inSelection);
        else
            BlendMaskOn(q, q.GetRect(), mode, p, inP, record.opacity, selection, inSelection, false, keepAlpha);
    }
    StoreIntoSource(record, p, inP, rect);
}
} // namespace

KLRGBA32i MaskBackground(bool maskType)
{
    return maskType ? KLRGBA32i(0xFF000000u) : KLRGBA32i(0u);
}

Image TileAlignedSnapshot(const Image& image, const QPoint& offset, const QRect& canvas, const KLRGBA32i& fill,
                          QPoint* snapshotOffset)
{
    // An image at x 10 on a canvas 500 wide gives a snapshot from -118 to 499, which is 618 pixels
    // wide.
    const QRect snapshot(QPoint(AlignedStart(offset.x()), AlignedStart(offset.y())), canvas.bottomRight());
    Image result(unsigned(snapshot.width()), unsigned(snapshot.height()));
    result.Fill(fill);
    *snapshotOffset = snapshot.topLeft();
    const QRect covered = snapshot & QRect(offset, image.GetSize());
    if (covered.isEmpty())
        return result;
    const QRect inImage = covered.translated(-offset);
    // Both positions are whole multiples of the tile size at the left and top, so tiles can be
    // shared without moving pixels. With an image at x -300 the snapshot starts at -44, and the
    // image's tile 2 (pixel 256) becomes tile 0 of the snapshot.
    const QRect tiles(QPoint(FloorTile(inImage.left()), FloorTile(inImage.top())),
                      QPoint(FloorTile(inImage.right()), FloorTile(inImage.bottom())));
    const QPoint inSnapshot = covered.topLeft() - snapshot.topLeft();
    const QPoint tilePosition(FloorTile(inSnapshot.x()), FloorTile(inSnapshot.y()));
    result.SetTiles(image, tiles, tilePosition);
    // The shared edge tiles hold 0 beyond the image's right and bottom edges;
    // a mask's background must stand there, or a revealing mask would hide
    // the strip next to its image.
    if (fill.argb != 0)
    {
        // An image 200 wide at x 0 shares tiles 0 and 1, so columns 200 to 255 are filled here.
        const QRect shared = QRect(tilePosition * ToolTile, tiles.size() * ToolTile) & result.GetRect();
        const QRect inside = covered.translated(-snapshot.topLeft());
        FillOutside(result, shared, inside, fill);
    }
    return result;
}

void MergeLayer(AdditionalLayerData& record, const Image& layer, const QPoint& layerOffset, const QRect& rect)
{
    QRect inQ;
    // inQ receives the place of rect within q; the blend and the store must both use it to address
    // q.
    Image q = layer.GetTiles(rect.translated(-layerOffset), &inQ);
    {
        QWriteLocker locker(record.lock.data());
        // A blend function replaces the built-in path altogether: the record's blend mode, opacity
        // and keep-alpha bit are not passed to it.
        if (record.blendFunction)
            ApplyFunction(record, rect, q, inQ);
        else
            LayTool(record, rect, KLBlendModeFromLayerCode(record.blendMode), q, inQ, record.opacity,
                    record.layerFlags & KeepAlphaBit);
    }
    StoreIntoSource(record, q, inQ, rect);
}

void MergeMask(AdditionalLayerData& record, const Image& mask, const QPoint& maskOffset, bool maskType,
               const QRect& rect)
{
    Image q = MaskContent(mask, maskOffset, maskType, rect);
    const QRect inQ = q.GetRect();
    {
        QWriteLocker locker(record.lock.data());
        const QRect inTool = rect.translated(-record.toolImageOffset);
        if (record.blendFunction)
            ApplyFunction(record, rect, q, inQ);
        else if (record.maskEnabled || record.blendMode == KLBlendMode::LuminanceToAlpha)
            LayTool(record, rect, KLBlendMode::LuminanceToAlpha, q, inQ, record.opacity, false);
        else
        {
            // Other modes need two steps: the record's mode is applied on a picture of its own,
            // and the result then acts on the mask by its luminance. Opacity belongs to the second
            // step only.
            Image t(unsigned(rect.width()), unsigned(rect.height()));
            BlendOn(record.toolImage, inTool, unsigned(record.blendMode), t, t.GetRect(), 1.0, false);
            BlendOn(t, t.GetRect(), KLBlendMode::LuminanceToAlpha, q, inQ, record.opacity, false);
        }
    }
    StoreIntoSource(record, q, inQ, rect);
}

void MergeLayerInSelection(AdditionalLayerData& record, const Image& layer, const QPoint& layerOffset,
                           const Image& selection, const QPoint& selectionOffset, const QRect& rect)
{
    QRect inP;
    Image p = layer.GetTiles(rect.translated(-layerOffset), &inP);
    const bool keepAlpha = record.layerFlags & KeepAlphaBit;
    MergeInSelection(record, p, inP, KLRGBA32i(0u), KLBlendModeFromLayerCode(record.blendMode), keepAlpha, selection,
                     selectionOffset, rect);
}

void MergeMaskInSelection(AdditionalLayerData& record, const Image& mask, const QPoint& maskOffset, bool maskType,
                          const Image& selection, const QPoint& selectionOffset, const QRect& rect)
{
    Image p = MaskContent(mask, maskOffset, maskType, rect);
    // The record's blend mode is not read for a mask; without a blend function the tool always
    // acts by luminance.
    MergeInSelection(record, p, p.GetRect(), MaskBackground(maskType), KLBlendMode::LuminanceToAlpha, false,
                     selection, selectionOffset, rect);
}

Image CopyToolRect(const AdditionalLayerData& record, const QRect& target, const QRect& canvas, bool maskForm,
                   bool layerMaskType)
{
    Image out(unsigned(target.width()), unsigned(target.height()));
    // This fill also remains where target reaches beyond the canvas, since out keeps target's full
    // size.
    if (maskForm && layerMaskType)
        out.Fill(KLRGBA32i(0x00FFFFFFu));
    const QRect rect = target & canvas;
    if (rect.isEmpty())
        return out;
    // A target 100 wide starting at x -20 is clipped to 80 columns, which land at x 20 in out.
    const QRect inOut = rect.translated(-target.topLeft());
    const unsigned mode = maskForm ? unsigned(record.blendMode) : 0u;
    const bool keepAlpha = !maskForm && (record.layerFlags & KeepAlphaBit);
    QReadLocker locker(record.lock.data());
    // The copy ignores the record's opacity and blend function. Reading is all it does to the
    // record, so a read lock is enough.
    LayTool(record, rect, mode, out, inOut, 1.0, keepAlpha);
    return out;
}
} // namespace KLToolRecordMerge
