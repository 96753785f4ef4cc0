#pragma once
// A general two-dimensional convolution of a whole image with a kernel of
// doubles, used unchanged (nothing is normalised).
//
// The kernel holds size.width() x size.height() doubles row after row; it is
// not copied, so the caller keeps it alive while the object is used. It is
// applied mirrored (a true convolution) and centred on element
// (width / 2, height / 2): output pixel (x, y) takes the source pixel at
// (x + width / 2 - kx, y + height / 2 - ky) times element (kx, ky), each
// channel summed in double precision. A kernel width or height of 0 or less
// changes nothing.
//
// Tiled form: taps beyond the edges repeat the edge pixels; a pixel whose
// alpha sum truncates to 0 or less becomes 0 (transparent black), otherwise
// each sum is truncated and clamped to 0 .. 255.
// QImage form: reads the image as QImage::Format_ARGB32 and writes every
// result with QImage::setPixel (the image should have 32-bit pixels); taps
// beyond the edges add nothing, and every channel is truncated and clamped
// by itself, alpha included.

#include "image_export.h"

#include <QtCore/QSize>

class QImage;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

class IMAGE_EXPORT KLImageConvolution
{
public:
    KLImageConvolution(const double* kernel, const QSize& size)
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
