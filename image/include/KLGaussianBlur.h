#pragma once
// A Gaussian blur approximated by three horizontal and three vertical box
// passes of radius R (see KLBoxBlurH), over the whole image or a rectangle of
// it, directly or through a mask. The cost per pixel does not grow with the
// radius.
//
// A rectangle equal to the image's, a null or an invalid rectangle blur the
// whole image in place. A smaller rectangle is blurred on a working copy
// (sharing the image's tiles) that also blurs up to 3R pixels around it, so
// that every pass sees the previous ones' results; only the rectangle is put
// back: pixels up to 3R outside it are read, none is written.
//
// With a mask the blurred copy is composed onto the image in Source Over
// through the mask (whose alpha byte is the mask value) over the rectangle,
// or over the whole image for the image's own rectangle; a null or invalid
// rectangle changes nothing. outsideVisible says whether pixels without a
// mask pixel take the blur.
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

class IMAGE_EXPORT KLGaussianBlur
{
public:
    explicit KLGaussianBlur(int radius)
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
