/*
 * Convolves the grey values of an image area with a kernel and writes the result back as grey
 * pixels, for both KLImage and QImage. Both operators keep an unchanged copy to read from and hand
 * the shared walk two small functions for reading and writing, so the arithmetic exists once.
 */
#include "KLGrayScaleSmoothen.h"

#include <QtGui/QImage>

namespace
{
// The walk shared by both image kinds: read(x, y) gives the source pixel as
// 0xAARRGGBB, write(x, y, value) stores the result.
template <class Read, class Write>
void SmoothenGrey(const double* kernel, int kw, int kh, int w, int h, const QRect& rect, Read read, Write write)
{
    // Pixels outside the image are never written; an empty overlap leaves the image content as it
    // is.
    const QRect area = rect & QRect(0, 0, w, h);
    if (kw <= 0 || kh <= 0 || area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        for (int x = area.left(); x <= area.right(); ++x)
        {
            double sum = 0.0;
            for (int r = 0; r < kh; ++r)
            {
                // The kernel is applied mirrored, as in a true convolution: with three rows, row 0
                // reads y + 1 and row 2 reads y - 1. Positions beyond the border repeat the edge
                // pixel.
                const int sy = qBound(0, y + kh / 2 - r, h - 1);
                for (int c = 0; c < kw; ++c)
                {
                    const int sx = qBound(0, x + kw / 2 - c, w - 1);
                    const quint32 pixel = read(sx, sy);
                    // The weights add up to 32, so the shift by 5 divides by their sum and white
                    // stays 255.
                    const int gray = (int(qRed(pixel)) * 11 + int(qGreen(pixel)) * 16 + int(qBlue(pixel)) * 5) >> 5;
                    sum += kernel[r * kw + c] * gray;
                }
            }
            // The sum is not divided by the kernel's total, so a kernel that should keep
            // brightness must add up to 1.
            const double g = qBound(0.0, sum, 255.0);
            const int alpha = qAlpha(read(x, y));
            // The grey is scaled by the pixel's own alpha: 200 at alpha 128 becomes 100.
            const int v = qBound(0, int(int(g) * alpha / 255.0), 255);
            write(x, y, qRgba(v, v, v, alpha));
        }
    }
}
} // namespace

// Only the pointer is kept, so the kernel must outlive this object and hold width times height
// values, row by row.
KLGrayScaleSmoothen::KLGrayScaleSmoothen(const double* kernel, const QSize& size)
    : kernel(kernel)
    , width(size.width())
    , height(size.height())
{
}

void KLGrayScaleSmoothen::operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect) const
{
    // The copy shares the tiles; writes detach them from it.
    const KLImage<KLRGBA32i, 128, 128> source = image;
    SmoothenGrey(
        kernel, width, height, image.GetWidth(), image.GetHeight(), rect,
        [&source](int x, int y) { return quint32(source.GetColor(x, y).argb); },
        [&image](int x, int y, quint32 value) { image.SetColor(x, y, KLRGBA32i(value)); });
}

void KLGrayScaleSmoothen::operator()(QImage& image, const QRect& rect) const
{
    image = image.convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    // Without this copy, later pixels would read neighbours that were already smoothed. The first
    // setPixel detaches the image from it.
    const QImage source = image;
    SmoothenGrey(
        kernel, width, height, image.width(), image.height(), rect,
        [&source](int x, int y) { return quint32(source.pixel(x, y)); },
        [&image](int x, int y, quint32 value) { image.setPixel(x, y, value); });
}
