#pragma once
// An in-place colour transformation with its inverse, offered for every form in
// which pixels travel: single pixels of each pixel type, runs of 32-bit pixels
// in memory, whole tiled images and QImages. The views show a document through
// one (channel selection and working profile), and scaling for the screen
// applies it pixel by pixel, so a transformation implements the forms it can
// and leaves the others to the do-nothing defaults here.

#include "image_export.h"

#include "KLPixelTypes.h"

class QImage;
template <class P, int TW, int TH>
class KLImage;

class IMAGE_EXPORT KLColorTransformBase
{
public:
    virtual ~KLColorTransformBase();

    // A run of KLRGBA32i pixels; length in bytes (four a pixel).
    virtual void operator()(void* pixels, unsigned length) const = 0;
    virtual void operator()(KLImage<KLRGBA32i, 128, 128>& image) const;
    virtual void operator()(QImage& image) const;
    virtual void operator()(KLHSLA& pixel) const;
    virtual void operator()(KLRGBA128f& pixel) const;
    virtual void operator()(KLRGBA128i& pixel) const;
    virtual void operator()(KLRGBA64f& pixel) const;
    virtual void operator()(KLRGBA64i& pixel) const;
    virtual void operator()(KLRGBA32i& pixel) const;

    // The inverse of each form above; a hue-based pixel has none.
    virtual void Invert(void* pixels, unsigned length) const = 0;
    virtual void Invert(KLImage<KLRGBA32i, 128, 128>& image) const;
    virtual void Invert(QImage& image) const;
    virtual void Invert(KLRGBA128f& pixel) const;
    virtual void Invert(KLRGBA128i& pixel) const;
    virtual void Invert(KLRGBA64f& pixel) const;
    virtual void Invert(KLRGBA64i& pixel) const;
    virtual void Invert(KLRGBA32i& pixel) const;
};
