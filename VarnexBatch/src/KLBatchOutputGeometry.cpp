/*
 * Computes output sizes and picture positions from plain numbers, without keeping any state.
 * OutputSize first settles which side counts, then converts the wanted size to pixels, and lets
 * the restriction decide whether that size replaces the width or the height; the other side
 * follows from the aspect ratio. AlignmentOffset works independently of it.
 */
#include "KLBatchOutputGeometry.h"

#include <cmath>

namespace KLBatchOutputGeometry
{
// A square resolves to horizontal for both settings, as neither comparison holds. Other values
// pass through unchanged.
int ResolveSide(int side, int width, int height)
{
    if (side == 2)
        return width < height ? 1 : 0;
    if (side == 3)
        return width > height ? 1 : 0;
    return side;
}

double SizeInPixels(double size, int unit, int resolution)
{
    switch (unit)
    {
    case 0:
        return std::trunc(size + 0.5);
    case 1:
        // 10 cm at 300 pixels per inch: 3000 / 2.54 + 0.5 = 1181.6, which gives 1181.
        return std::trunc(resolution * size / 2.54 + 0.5);
    case 2:
        return std::trunc(resolution * size / 25.4 + 0.5);
    case 3:
        return std::trunc(resolution * size + 0.5);
    default:
        return 1.0;
    }
}

ResizeSize OutputSize(const QSize& image, int restriction, int side, double size, int unit, int resolution)
{
    ResizeSize result{image, false};
    const int w = image.width();
    const int h = image.height();
    if (w < 1 || h < 1)
        return result;
    side = ResolveSide(side, w, h);
    const double s = SizeInPixels(size, unit, resolution);
    const double a = double(w) / double(h);
    double newWidth = w;
    double newHeight = h;
    // For 3000 x 2000 and s = 1000, a is 1.5 and the height becomes 666, truncated from 666.67.
    const auto widthRule = [&]() {
        newWidth = s;
        newHeight = std::trunc(s / a);
    };
    const auto heightRule = [&]() {
        newHeight = s;
        newWidth = std::trunc(s * a);
    };
    switch (restriction)
    {
    case 1:
        if (side == 0 && w > s)
            widthRule();
        else if (side == 1 && h > s)
            heightRule();
        else if (side == 4)
        {
            // With any side, the longer one is limited, so that both end up within s.
            if (w < h)
            {
                if (h > s)
                    heightRule();
            }
            else if (w > s)
                widthRule();
        }
        break;
    case 2:
        if (side == 0 && w < s)
            widthRule();
        else if (side == 1 && h < s)
            heightRule();
        else if (side == 4)
        {
            // Here the shorter side is raised, so that both reach s: 600 x 400 with s = 500
            // becomes 750 x 500.
            if (w <= h)
            {
                if (w < s)
                    widthRule();
            }
            else if (h < s)
                heightRule();
        }
        break;
    case 3:
        if (side == 0 && w != s)
            widthRule();
        else if (side == 1 && h != s)
            heightRule();
        else if (side == 4)
            newWidth = newHeight = s;
        break;
    default:
        break;
    }
    // Written as negated comparisons so that NaN is refused too. The check must precede the
    // conversion to int, which is undefined for values out of range.
    if (!(newWidth <= MaxSide) || !(newHeight <= MaxSide))
    {
        result.tooLarge = true;
        return result;
    }
    result.size = QSize(std::max(1, int(newWidth)), std::max(1, int(newHeight)));
    return result;
}

QPoint AlignmentOffset(const QSize& frame, const QSize& picture, int alignment)
{
    const auto offset = [alignment](int frameSide, int pictureSide, int centre, int far) {
        // The centre flag wins over the far one. A picture larger than the frame gets a negative
        // offset: 100 - 151 gives -25.
        if (alignment & centre)
            return int(std::trunc((frameSide - pictureSide) * 0.5));
        if (alignment & far)
            return frameSide - pictureSide;
        return 0;
    };
    return QPoint(offset(frame.width(), picture.width(), Qt::AlignHCenter, Qt::AlignRight),
                  offset(frame.height(), picture.height(), Qt::AlignVCenter, Qt::AlignBottom));
}
} // namespace KLBatchOutputGeometry
