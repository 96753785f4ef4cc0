#pragma once
// How a filter's job takes a pixel size chosen on the full-size image to the
// image it runs on: by the ratio of the widths when a full size is given and
// differs from the image's, rounded half up and limited to the filter's range,
// all in double so that no stored value overflows an int.

#include <QtCore/QSize>

#include <algorithm>
#include <cmath>

namespace KLFilterScaling
{
inline double Factor(const QSize& image, const QSize& fullSize)
{
    if (fullSize.width() >= 1 && fullSize.height() >= 1 && fullSize != image)
        return double(image.width()) / double(fullSize.width());
    return 1.0;
}

// The integer part of value x factor + 0.5, within minimum .. maximum.
inline double Scaled(double value, double factor, double minimum, double maximum)
{
    const double rounded = std::trunc(value * factor + 0.5);
    if (!(rounded >= minimum))
        return minimum;
    return std::min(rounded, maximum);
}

inline int ScaledInt(int value, double factor, int minimum, int maximum)
{
    return int(Scaled(double(value), factor, double(minimum), double(maximum)));
}
} // namespace KLFilterScaling
