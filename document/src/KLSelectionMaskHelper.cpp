/*
 * Copies, cuts and measures the pixels that lie under a document's selection, and turns layers and
 * their masks into selection masks. The methods that read the document work in its coordinates
 * first: they intersect or join rectangles there, then shift the outcome to the origin of each
 * image taking part. The layer copies and the layer cut share CopyLayerPixels, the two plain mask
 * copies share CopyMaskPixels, and both MakeSelection variants end in TransformToAlphaMask. An
 * empty Image means that there was nothing to work on, while an exception is logged by
 * SelectionGuard and still reaches the caller.
 */
#include "KLSelectionMaskHelper.h"

#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"
#include "KLMaskScan.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

namespace
{
const char SelectionHelperSource[] = "src\\KLSelectionMaskHelper";

// Runs body; an exception is logged and thrown on to the caller.
template <class Body>
auto SelectionGuard(Body body) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(SelectionHelperSource, e);
        throw;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(SelectionHelperSource);
        throw;
    }
}

// The read lock of the copies, or the write lock of the cuts: of one layer,
// or of the picture below an adjustment layer (none for a null plane), which
// is taken inside the layer's and which the adjustment reads on threads of its
// own under that lock only.
template <class Reader, class Writer>
class SelectionLock
{
public:
    // The target goes to the locker's constructor as it is. One of the two pointers gets set, so
    // destroying this object releases exactly the lock that was taken.
    template <class... Target>
    explicit SelectionLock(bool write, Target... target)
    {
        if (write)
            m_write = std::make_unique<Writer>(target...);
        else
            m_read = std::make_unique<Reader>(target...);
    }

private:
    std::unique_ptr<Reader> m_read;
    std::unique_ptr<Writer> m_write;
};
using SelectionLayerLock = SelectionLock<KLDocumentLayerLockerForRead, KLDocumentLayerLockerForWrite>;
using SelectionPlaneLock = SelectionLock<KLSharedImageLockerForRead<KLSelectionMaskHelper::Image>,
                                         KLSharedImageLockerForWrite<KLSelectionMaskHelper::Image>>;

// Half the sum of the strongest and the weakest channel, rounded down; alpha plays no part.
// Channels 10, 200 and 90 give (200 + 10) / 2 = 105.
int SelectionLightness(const KLRGBA32i& pixel)
{
    const int high = std::max({int(pixel.b), int(pixel.g), int(pixel.r)});
    const int low = std::min({int(pixel.b), int(pixel.g), int(pixel.r)});
    return (high + low) / 2;
}
} // namespace

KLSelectionMaskHelper::KLSelectionMaskHelper(KLDocumentInterface* document)
    : m_document(document)
{
}

// Native format 0 is the one that passes; another value is logged and refused. The document is
// used without a check, so callers test m_document for null first.
bool KLSelectionMaskHelper::FormatSupported() const
{
    const int format = int(m_document->GetNativeFormat());
    if (format == 0)
        return true;
    KL_LOG_ERROR(SelectionHelperSource, QStringLiteral("%1 format is not processed.").arg(format));
    return false;
}

// Shared body of the two layer copies and the cut. The result has the size of the selection's
// overlap with the layer, not of the layer. With the layer at (100, 50), the mask offset at (120,
// 60) and an overlap starting at (120, 60), pixels are read from (20, 10) in the layer and (0, 0)
// in the mask, and land at (0, 0) in the result.
KLSelectionMaskHelper::Image KLSelectionMaskHelper::CopyLayerPixels(unsigned layer, PixelCopy kind) const
{
    if (!m_document)
        return Image();
    return SelectionGuard([&]() -> Image {
        // The layer's own queries lock the layer for reading, so they run
        // before the cut holds it for writing.
        if (!FormatSupported())
            return Image();
        const auto type = m_document->GetLayerType(layer);
        if (type != KLDocumentInterface::RasterLayer && type != KLDocumentInterface::TextLayer &&
            type != KLDocumentInterface::AdjustmentLayer)
        {
            KL_LOG_ERROR(SelectionHelperSource, QStringLiteral("Wrong input layer type."));
            return Image();
        }
        const QRect layerRect = m_document->GetLayerOffset(layer);
        // Both rectangles are in document coordinates. A selection that misses the layer leaves an
        // empty area, and the method returns before a lock is taken.
        const QRect area = m_document->GetSelectionGeometry() & layerRect;
        if (area.isEmpty())
            return Image();
        const bool cut = kind == PixelCopy::Cut;
        SelectionLayerLock lock(cut, m_document, layer);
        KLSharedImage<Image>* plane =
            type == KLDocumentInterface::AdjustmentLayer ? m_document->GetAdjustmentImage(layer) : nullptr;
        // Declared after the layer's lock, so it is released before it. Keep this nesting, since
        // other code takes the two locks in the same order.
        SelectionPlaneLock planeLock(cut, plane);
        // An adjustment layer without a picture of its own falls back to the layer image. The
        // pointer is fetched with the locks already held.
        Image* source = plane ? plane : m_document->GetLayerImage(layer);
        if (!source)
            return Image();
        const Image& selection = m_document->GetSelectionMask();
        const QRect selectionRect = area.translated(-m_document->GetSelectionMaskOffset());
        Image result(unsigned(area.width()), unsigned(area.height()));
        const QRect sourceRect = area.translated(-layerRect.topLeft());
        // The bound copy takes the whole rectangle whatever the shape of the selection; the other
        // two kinds weight each pixel by the selection mask.
        if (kind == PixelCopy::Bound)
            BlendOn(*source, sourceRect, KLBlendMode::Source, result, result.GetRect(), 1.0, false);
        else
            BlendMaskOn(*source, sourceRect, KLBlendMode::Source, result, result.GetRect(), 1.0, selection,
                        selectionRect, false, false);
        // Erases the selected part from the source. This has to follow the copy above, which would
        // otherwise read pixels that are already gone.
        if (cut)
            BlendOn(selection, selectionRect, KLBlendMode::DestinationOut, *source, sourceRect, 1.0, false);
        return result;
    });
}

KLSelectionMaskHelper::Image KLSelectionMaskHelper::GetSelectionRGBA32iImage(unsigned layer) const
{
    return CopyLayerPixels(layer, PixelCopy::Masked);
}

KLSelectionMaskHelper::Image KLSelectionMaskHelper::GetSelectionBoundRGBA32iImage(unsigned layer) const
{
    return CopyLayerPixels(layer, PixelCopy::Bound);
}

KLSelectionMaskHelper::Image KLSelectionMaskHelper::CutSelectionRGBA32iImage(unsigned layer)
{
    return CopyLayerPixels(layer, PixelCopy::Cut);
}

// Counterpart of CopyLayerPixels for a layer's mask. It only reads, so a read lock is enough for
// both kinds; the cut has a method of its own because it also paints into the mask.
KLSelectionMaskHelper::Image KLSelectionMaskHelper::CopyMaskPixels(unsigned layer, MaskCopy kind) const
{
    if (!m_document)
        return Image();
    return SelectionGuard([&]() -> Image {
        const QRect maskRect = m_document->GetMaskOffset(layer);
        const QRect area = m_document->GetSelectionGeometry() & maskRect;
        if (area.isEmpty())
            return Image();
        KLDocumentLayerLockerForRead lock(m_document, layer);
        const Image* mask = m_document->GetMaskImage(layer);
        if (!mask)
            return Image();
        Image result(unsigned(area.width()), unsigned(area.height()));
        // The mask has its own place in the document, so the shift uses the mask's corner and not
        // the layer's.
        const QRect sourceRect = area.translated(-maskRect.topLeft());
        if (kind == MaskCopy::Bound)
            BlendOn(*mask, sourceRect, KLBlendMode::AlphaToGrey, result, result.GetRect(), 1.0, false);
        else
            BlendMaskOn(*mask, sourceRect, KLBlendMode::AlphaToGrey, result, result.GetRect(), 1.0,
                        m_document->GetSelectionMask(), area.translated(-m_document->GetSelectionMaskOffset()),
                        false, false);
        return result;
    });
}

KLSelectionMaskHelper::Image KLSelectionMaskHelper::GetSelectionMaskGrayScale(unsigned layer) const
{
    return CopyMaskPixels(layer, MaskCopy::Masked);
}

KLSelectionMaskHelper::Image KLSelectionMaskHelper::GetSelectionBoundMaskGrayScale(unsigned layer) const
{
    return CopyMaskPixels(layer, MaskCopy::Bound);
}

// Copies the selected part of the mask and then paints color over that part, so the cut leaves a
// chosen value behind instead of a hole. The copy is made first because the last blend overwrites
// what it reads.
KLSelectionMaskHelper::Image KLSelectionMaskHelper::CutSelectionMaskGrayScale(unsigned layer, unsigned color)
{
    if (!m_document)
        return Image();
    return SelectionGuard([&]() -> Image {
        const QRect maskRect = m_document->GetMaskOffset(layer);
        const QRect area = m_document->GetSelectionGeometry() & maskRect;
        if (area.isEmpty())
            return Image();
        // The cut writes into the mask, so it holds the layer for writing.
        KLDocumentLayerLockerForWrite lock(m_document, layer);
        Image* mask = m_document->GetMaskImage(layer);
        if (!mask)
            return Image();
        const Image& selection = m_document->GetSelectionMask();
        const QRect selectionRect = area.translated(-m_document->GetSelectionMaskOffset());
        const QRect sourceRect = area.translated(-maskRect.topLeft());
        Image result(unsigned(area.width()), unsigned(area.height()));
        BlendMaskOn(*mask, sourceRect, KLBlendMode::AlphaToGrey, result, result.GetRect(), 1.0, selection, selectionRect,
                    false, false);
        // The paint has the size and origin of the whole selection mask, which lets selectionRect
        // address matching pixels in both images.
        Image paint(unsigned(selection.GetWidth()), unsigned(selection.GetHeight()));
        paint.Fill(KLRGBA32i(color));
        // Trims the flat colour to the selection's alpha, so that the next blend brings it to the
        // mask in the shape of the selection and not as a full rectangle.
        BlendOn(selection, selection.GetRect(), KLBlendMode::DestinationIn, paint, paint.GetRect(), 1.0, false);
        BlendOn(paint, selectionRect, KLBlendMode::LuminanceToAlpha, *mask, sourceRect, 1.0, false);
        return result;
    });
}

// Makes a selection mask from a layer's mask or its picture, cropped to what is not transparent,
// and puts its place in the document into rect. For a layer at (100, 50) whose visible pixels fill
// 30 by 20 at (10, 5), rect becomes (110, 55) with that size. If there is no document or no source
// image, rect keeps its old value.
KLSelectionMaskHelper::Image KLSelectionMaskHelper::MakeSelection(unsigned layer, bool fromMask, QRect& rect) const
{
    if (!m_document)
        return Image();
    return SelectionGuard([&]() -> Image {
        const auto type = m_document->GetLayerType(layer);
        const QPoint position = fromMask ? m_document->GetMaskOffset(layer).topLeft()
                                         : m_document->GetLayerOffset(layer).topLeft();
        Image copy;
        {
            KLDocumentLayerLockerForRead lock(m_document, layer);
            // The plane is asked for only when an adjustment layer's picture is wanted. With
            // fromMask the layer type does not matter; without it, a type outside the three
            // handled here leaves source null and ends in an empty Image.
            KLSharedImage<Image>* plane = !fromMask && type == KLDocumentInterface::AdjustmentLayer
                                              ? m_document->GetAdjustmentImage(layer)
                                              : nullptr;
            KLSharedImageLockerForRead<Image> planeLocker(plane);
            const Image* source = plane;
            if (fromMask)
                source = m_document->GetMaskImage(layer);
            else if (type == KLDocumentInterface::RasterLayer || type == KLDocumentInterface::TextLayer)
                source = m_document->GetLayerImage(layer);
            if (!source)
                return Image();
            // Tiles are shared; the scan below copies only what it changes.
            copy = *source;
        }
        // Runs after both locks are released, as it works on the copy alone and need not hold up
        // writers of the layer.
        const QRect bounds = TransformToAlphaMask(copy);
        // A fully transparent source has null bounds: the copy then stays uncropped, and rect
        // stays null even after the shift.
        if (!bounds.isNull())
            copy = copy.Copy(bounds);
        rect = bounds.translated(position);
        return copy;
    });
}

KLSelectionMaskHelper::Image KLSelectionMaskHelper::MakeSelectionFromMaskData(unsigned layer, QRect& rect) const
{
    return MakeSelection(layer, true, rect);
}

KLSelectionMaskHelper::Image KLSelectionMaskHelper::MakeSelectionMaskFromAlpha(unsigned layer, QRect& rect) const
{
    return MakeSelection(layer, false, rect);
}

// Draws the selection into an image of the layer's size. With the layer at (100, 50) and the
// selection at (90, 60) the target starts at (-10, 10), so the first ten columns of the selection
// fall outside the result.
KLSelectionMaskHelper::Image KLSelectionMaskHelper::ProjectSelectionOnLayer(unsigned layer) const
{
    if (!m_document)
        return Image();
    return SelectionGuard([&]() -> Image {
        const QRect layerRect = m_document->GetLayerOffset(layer);
        if (!layerRect.isValid() || !FormatSupported())
            return Image();
        KLDocumentLayerLockerForRead lock(m_document, layer);
        Image result(unsigned(layerRect.width()), unsigned(layerRect.height()));
        const Image& selection = m_document->GetSelectionMask();
        BlendOn(selection, selection.GetRect(), KLBlendMode::Source, result,
                m_document->GetSelectionGeometry().translated(-layerRect.topLeft()), 1.0, false);
        return result;
    });
}

// Gives the piece of the selection that lies over one 128 by 128 tile of the layer, with tiles
// counted from the layer's top left corner. For tile (2, 1), a layer at (10, 20) and a mask offset
// of (50, 30), reading starts at 256 + 10 - 50 = 216 and 128 + 20 - 30 = 118.
KLSelectionMaskHelper::Image KLSelectionMaskHelper::ProjectSelectionOnLayerTile(unsigned layer, unsigned tileX,
                                                                                unsigned tileY) const
{
    if (!m_document)
        return Image();
    return SelectionGuard([&]() -> Image {
        const QRect layerRect = m_document->GetLayerOffset(layer);
        if (!layerRect.isValid() || !FormatSupported())
            return Image();
        Image result(128, 128);
        const QPoint offset = m_document->GetSelectionMaskOffset();
        const QRect source(int(tileX) * 128 + layerRect.left() - offset.x(),
                           int(tileY) * 128 + layerRect.top() - offset.y(), 128, 128);
        BlendOn(m_document->GetSelectionMask(), source, KLBlendMode::Source, result, result.GetRect(), 1.0, false);
        return result;
    });
}

// Projects the selection onto the smallest rectangle that holds both the layer and the part of the
// selection inside the canvas. On an 800 by 600 canvas, a selection of 200 by 200 at (700, 500) is
// clipped to 100 by 100; joined with a 300 by 300 layer at (0, 0) it gives the full 800 by 600.
KLSelectionMaskHelper::Image KLSelectionMaskHelper::ProjectSelectionOnRect(unsigned layer) const
{
    if (!m_document)
        return Image();
    return SelectionGuard([&]() -> Image {
        const QRect layerRect = m_document->GetLayerOffset(layer);
        KLDocumentLayerLockerForRead lock(m_document, layer);
        const Image& selection = m_document->GetSelectionMask();
        const bool hasSelection =
            m_document->HasSelection() && selection.GetWidth() != 0 && selection.GetHeight() != 0;
        // A layer without a valid rectangle is still accepted when there is a selection, since the
        // selection alone can then supply the area.
        if ((!layerRect.isValid() && !hasSelection) || !FormatSupported())
            return Image();
        const QSize canvas = m_document->GetSize();
        // Only the selection is clipped to the canvas. The layer joins afterwards, so its parts
        // beyond the canvas stay in the area.
        const QRect area =
            (m_document->GetSelectionGeometry() & QRect(0, 0, canvas.width(), canvas.height())) | layerRect;
        if (area.isEmpty())
            return Image();
        Image result(unsigned(area.width()), unsigned(area.height()));
        BlendOn(selection, area.translated(-m_document->GetSelectionMaskOffset()), KLBlendMode::Source, result,
                result.GetRect(), 1.0, false);
        return result;
    });
}

// Narrows rect to the pixels of the mask that are not fully transparent. When none is found the
// clipped rectangle comes back instead of a null one, unlike in GetSelectionBoundRect.
QRect KLSelectionMaskHelper::CrossSelection(const Image& mask, const QRect& rect)
{
    return SelectionGuard([&]() -> QRect {
        const QRect clipped = rect & mask.GetRect();
        if (clipped.isEmpty())
            return clipped;
        const QRect bounds = BoundPixels(mask, clipped, [](const KLRGBA32i& pixel) { return pixel.a != 0; });
        return bounds.isNull() ? clipped : bounds;
    });
}

QRect KLSelectionMaskHelper::GetSelectionBoundRect(const Image& mask)
{
    return SelectionGuard(
        [&]() { return BoundPixels(mask, mask.GetRect(), [](const KLRGBA32i& pixel) { return pixel.a != 0; }); });
}

// Strips the colour and keeps the alpha, in place, then returns the bounds of what is not
// transparent. A pixel 0x80FF4020 becomes 0x80000000.
QRect KLSelectionMaskHelper::TransformToAlphaMask(Image& image)
{
    return SelectionGuard([&]() -> QRect {
        for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
        {
            for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
            {
                int width = 0;
                int height = 0;
                // GetTileSize takes the row first and GetTile below takes the column first, so the
                // two index orders must not be made alike.
                image.GetTileSize(ty, tx, width, height);
                // data() gives a tile shared with another image its own copy first.
                KLTileWriteLock lock(image.GetTile(tx, ty)->data());
                KLRGBA32i* pixels = reinterpret_cast<KLRGBA32i*>(lock.Data());
                if (!pixels)
                    continue;
                for (int row = 0; row < height; ++row)
                {
                    // Rows lie 128 pixels apart even in a narrower tile at the right edge. In an
                    // image 300 pixels wide the third tile has 44 columns in use, and only those
                    // are changed.
                    KLRGBA32i* line = pixels + row * 128;
                    for (int column = 0; column < width; ++column)
                        line[column].argb &= 0xFF000000u;
                }
            }
        }
        return BoundPixels(image, image.GetRect(), [](const KLRGBA32i& pixel) { return pixel.a != 0; });
    });
}

// The comparison is strict: threshold 0 takes in each pixel with some alpha, and at 255 nothing
// passes.
QRect KLSelectionMaskHelper::MakeImageTransparencyBorder(const Image& image, unsigned threshold)
{
    return SelectionGuard([&]() {
        return BoundPixels(image, image.GetRect(), [threshold](const KLRGBA32i& pixel) { return pixel.a > threshold; });
    });
}

// Bounds the pixels whose lightness is further from that of color than threshold, in either
// direction. Against white (255) a grey of 240 differs by 15, so it counts at threshold 10 but not
// at 20.
QRect KLSelectionMaskHelper::MakeImageBrightnessBorder(const Image& image, unsigned threshold, const KLRGBA32i& color)
{
    return SelectionGuard([&]() {
        const int reference = SelectionLightness(color);
        return BoundPixels(image, image.GetRect(), [&](const KLRGBA32i& pixel) {
            return unsigned(std::abs(reference - SelectionLightness(pixel))) > threshold;
        });
    });
}
