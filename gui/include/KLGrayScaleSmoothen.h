#pragma once
// Replaces the pixels of a rectangle by a grey-scale convolution with a
// caller-given kernel, weighted by each pixel's alpha. Reads see the image as
// it was before the call; borders repeat the edge pixels. The kernel is
// applied as a convolution: K[0] weighs the pixel at (x + kw / 2, y + kh / 2).

#include "gui_export.h"

#include "KLImage"

#include <QtCore/QRect>
#include <QtCore/QSize>

class QImage;

class GUI_EXPORT KLGrayScaleSmoothen
{
public:
    // The kernel holds size.width() x size.height() weights, row by row; the
    // caller keeps it alive.
    KLGrayScaleSmoothen(const double* kernel, const QSize& size);
    KLGrayScaleSmoothen(const KLGrayScaleSmoothen& other) = default;
    KLGrayScaleSmoothen& operator=(const KLGrayScaleSmoothen& other) = default;

    void operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect) const;
    // Converts the image to QImage::Format_ARGB32 first.
    void operator()(QImage& image, const QRect& rect) const;

private:
    const double* kernel;
    int width;
    int height;
};
