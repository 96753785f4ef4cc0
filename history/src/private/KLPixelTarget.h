#pragma once
// What the paint and raster change commands change of a layer: either its
// image or its mask. The two targets differ in the document operations they
// call (rectangle, image, position, announcement), in the pixel value that
// fills new area, and in whether replacing the pixels recomposes.

#include "KLDocumentInterface.h"

class KLPixelTarget
{
public:
    using Image = KLDocumentInterface::Image;

    static const KLPixelTarget& Layer();
    static const KLPixelTarget& Mask();

    virtual ~KLPixelTarget() = default;

    // The target's rectangle in document coordinates.
    virtual QRect Rect(const KLDocumentInterface* document, uint index) const = 0;
    // The stored image; the caller holds the layer's lock.
    virtual Image* Pixels(KLDocumentInterface* document, uint index) const = 0;
    virtual void SetPosition(KLDocumentInterface* document, uint index, const QPoint& position) const = 0;
    virtual void Announce(KLDocumentInterface* document, uint index) const = 0;
    // The value of area that the target gains without pixels of its own.
    virtual KLRGBA32i Background(const KLDocumentInterface* document, uint index) const = 0;
    // Whether a replaced content shows in the composite.
    virtual bool Shows(const KLDocumentInterface* document, uint index) const = 0;
};
