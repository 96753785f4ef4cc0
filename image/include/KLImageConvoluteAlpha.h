#pragma once
// The convolution of KLImageConvolution applied to the alpha channel alone,
// giving a black image that carries the convolved alpha (the colour is lost
// everywhere).
//
// The kernel (size.width() x size.height() doubles, row after row, not
// copied: the caller keeps it alive) is applied mirrored and centred on
// element (width / 2, height / 2); taps beyond the image's edges add nothing.
// The sum is kept in single precision, rounded after every tap. A sum of 0 or
// less gives 0, one of 255 or more alpha 255, anything between its truncated
// value; blue, green and red become 0. A kernel width or height of 0 or less
// changes nothing.
//
// The QImage form converts the image to QImage::Format_ARGB32 first
// (premultiplied images too).

#include "image_export.h"

#include <QtCore/QSize>

class QImage;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

class IMAGE_EXPORT KLImageConvoluteAlpha
{
public:
    KLImageConvoluteAlpha(const double* kernel, const QSize& size)
        : m_kernel(kernel)
        , m_width(size.width())
        , m_height(size.height())
    {
    }

    void operator()(KLImage<KLRGBA32i, 128, 128>& image) const;
    void operator()(QImage& image) const;

private:
    const double* m_kernel;
    int m_width;
    int m_height;
};
