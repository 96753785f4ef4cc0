#pragma once
// A box blur of radius R: one horizontal and one vertical box pass (see
// KLBoxBlurH), over the whole image or a rectangle of it, directly or through
// a mask. The cost per pixel does not grow with the radius.
//
// A rectangle equal to the image's, a null or an invalid rectangle blur the
// whole image in place. A smaller rectangle is blurred on a working copy
// (sharing the image's tiles) that also blurs R pixels around it, and only
// the rectangle is put back: pixels up to R outside it are read, none is
// written.
//
// With a mask the blurred copy is composed onto the image in Source Over
// through the mask (whose alpha byte is the mask value) over the rectangle,
// or over the whole image where the rectangle means it; outsideVisible says
// whether pixels without a mask pixel take the blur.
//
// The QImage form blurs the whole image in place and leaves it in
// QImage::Format_ARGB32; a smaller rectangle is drawn back from a copy with a
// QPainter in QPainter::CompositionMode_Source, so the image keeps its
// format. A radius of 0 or less leaves every image untouched.

#include "image_export.h"

class QImage;
class QRect;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

class IMAGE_EXPORT KLBoxBlur
{
public:
    explicit KLBoxBlur(int radius)
        : m_radius(radius)
    {
    }

    void operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect) const;
    void operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect,
                    const KLImage<KLRGBA32i, 128, 128>& mask, const QRect& maskRect, bool outsideVisible) const;
    void operator()(QImage& image, const QRect& rect) const;

private:
    int m_radius;
};
