#pragma once
// One horizontal box-filter pass of radius R over an image or a rectangle of it.
//
// Each pixel of the rectangle becomes, channel by channel, the mean of the
// 2R + 1 pixels centred on it along the horizontal line, rounded to nearest:
// floor((sum + R) / (2R + 1)), with the image's edge pixels repeating beyond
// its edges. Pixels outside the rectangle take part in the means but keep
// their values. A null rectangle stands for the whole image; rectangles have
// Qt's inclusive right and bottom edges. The cost per pixel does not grow
// with the radius. A radius of 0 or less leaves the image untouched.
//
// The QImage form converts the image to QImage::Format_ARGB32 (premultiplied
// images too) and leaves it in that format.

#include "image_export.h"

class QImage;
class QRect;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

class IMAGE_EXPORT KLBoxBlurH
{
public:
    explicit KLBoxBlurH(int radius)
        : m_radius(radius)
    {
    }

    void operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect) const;
    void operator()(QImage& image, const QRect& rect) const;

private:
    int m_radius;
};
