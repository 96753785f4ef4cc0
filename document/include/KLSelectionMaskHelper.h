#pragma once
// Pixels taken out of a document through its selection, and the scans that
// find bounding rectangles in masks and images.
//
// A helper is a thin, non-owning view of one document, built on the stack for
// each use. Every member operation returns the empty image without a document.
// The images of the layer operations cover R, the selection rectangle
// intersected with the layer's (or its mask's) rectangle; their pixel (0, 0)
// lies at R's top-left corner in document coordinates.

#include "document_export.h"

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QRect>

class KLDocumentInterface;

class DOCUMENT_EXPORT KLSelectionMaskHelper
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    explicit KLSelectionMaskHelper(KLDocumentInterface* document);

    // The layer's pixels under the selection, alpha weighted by the coverage.
    Image GetSelectionRGBA32iImage(unsigned layer) const;
    // The layer's pixels in the selection's rectangle, unweighted.
    Image GetSelectionBoundRGBA32iImage(unsigned layer) const;
    // As GetSelectionRGBA32iImage, then each pixel of the layer keeps
    // alpha x (255 - coverage) / 255. Nothing is emitted or recomposed.
    Image CutSelectionRGBA32iImage(unsigned layer);

    // The layer's mask under the selection as grey with the coverage as alpha.
    Image GetSelectionMaskGrayScale(unsigned layer) const;
    // The layer's mask in the selection's rectangle as opaque grey.
    Image GetSelectionBoundMaskGrayScale(unsigned layer) const;
    // As GetSelectionMaskGrayScale, then the selected part of the mask moves
    // toward the grey of color by color's alpha x coverage / 255.
    Image CutSelectionMaskGrayScale(unsigned layer, unsigned color);

    // A selection mask made from the layer's mask or from the layer's
    // transparency, cut to its selected pixels; rect receives its place in the
    // document (left unchanged when there is nothing to make it from).
    Image MakeSelectionFromMaskData(unsigned layer, QRect& rect) const;
    Image MakeSelectionMaskFromAlpha(unsigned layer, QRect& rect) const;

    // The selection mask re-based onto the layer's rectangle, onto one
    // 128 x 128 tile of the layer (no lock taken), or onto the union of the
    // selection (clipped to the canvas) and the layer.
    Image ProjectSelectionOnLayer(unsigned layer) const;
    Image ProjectSelectionOnLayerTile(unsigned layer, unsigned tileX, unsigned tileY) const;
    Image ProjectSelectionOnRect(unsigned layer) const;

    // The part of rect (clipped to the mask) that holds selected pixels; the
    // clipped rectangle itself when none of its pixels is selected.
    static QRect CrossSelection(const Image& mask, const QRect& rect);
    // The bounding rectangle of the pixels whose alpha is not 0, in the mask's
    // coordinates; the null rectangle when there is none.
    static QRect GetSelectionBoundRect(const Image& mask);
    // Clears the colour bytes of every pixel (in place, copy-on-write); the
    // bounding rectangle of the pixels whose alpha is not 0.
    static QRect TransformToAlphaMask(Image& image);
    // The bounding rectangle of the pixels whose alpha is above threshold.
    static QRect MakeImageTransparencyBorder(const Image& image, unsigned threshold);
    // The bounding rectangle of the pixels whose lightness differs from
    // color's by more than threshold; alpha is ignored.
    static QRect MakeImageBrightnessBorder(const Image& image, unsigned threshold, const KLRGBA32i& color);

private:
    enum class PixelCopy
    {
        Bound,
        Masked,
        Cut
    };
    enum class MaskCopy
    {
        Bound,
        Masked
    };
    Image CopyLayerPixels(unsigned layer, PixelCopy kind) const;
    Image CopyMaskPixels(unsigned layer, MaskCopy kind) const;
    Image MakeSelection(unsigned layer, bool fromMask, QRect& rect) const;
    bool FormatSupported() const;

    KLDocumentInterface* m_document;
};
