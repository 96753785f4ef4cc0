#pragma once
// One-dimensional box-filter passes over a rectangle of an image, the
// building block of every blur of the library.
//
// A pass of radius R replaces each pixel of the rectangle, channel by
// channel, with floor((sum + R) / (2R + 1)): the sum of the window of 2R + 1
// pixels centred on it along the pass, the image's first and last pixel
// repeating beyond its edges. The R in the numerator rounds the mean to the
// nearest integer. Pixels outside the rectangle feed the windows but are
// never written. A null rectangle stands for the whole image; the rectangle is
// cut to the image.
//
// The cost per pixel does not depend on the radius: the window slides,
// adding the entering pixel and subtracting the leaving one. A radius of 0 or
// less changes nothing; one beyond what the 32-bit window sums can hold
// (KLBlurWindow::MaxRadius, about four million) is brought down to it.

#include <QtCore/qnamespace.h>

class QImage;
class QRect;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

namespace KLBoxPass
{
// repeats passes one after the other over the same rectangle; repeating here
// instead of calling again saves moving the pixels in and out in between.
void Run(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect, int radius, Qt::Orientation orientation,
         int repeats = 1);

// The image is converted to QImage::Format_ARGB32 first (and keeps that
// format), unless the radius leaves it unchanged anyway.
void Run(QImage& image, const QRect& rect, int radius, Qt::Orientation orientation, int repeats = 1);
} // namespace KLBoxPass
