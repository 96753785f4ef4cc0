/*
 * Maps document pixels to a scaled picture and back from the two integer sizes rather than the
 * scale, rounding toward minus infinity so that negative coordinates stay on the same grid.
 */
#include "KLScreenMapping.h"

#include <cmath>

namespace KLScreenMapping
{
qint64 FloorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    // Division truncates toward zero, so -3 / 2 gives -1 and is lowered to -2.
    return (value % divisor != 0 && ((value < 0) != (divisor < 0))) ? quotient - 1 : quotient;
}

QSize ScaledSize(const QSize& documentSize, double scale)
{
    return QSize(int(std::trunc(documentSize.width() * scale + 0.5)),
                 int(std::trunc(documentSize.height() * scale + 0.5)));
}

qint64 SourceOf(qint64 scaled, qint64 size, qint64 scaledSize)
{
    return FloorDivide(scaled * size, scaledSize);
}

int Growth(double scale)
{
    return scale > 0.0 ? int(std::trunc(1.0 / scale)) : 0;
}

QRect ToScaled(const QRect& documentRect, const QSize& documentSize, const QSize& scaledSize)
{
    const qint64 w = documentSize.width();
    const qint64 h = documentSize.height();
    const qint64 sw = scaledSize.width();
    const qint64 sh = scaledSize.height();
    if (w < 1 || h < 1)
        return QRect();
    const int left = int(FloorDivide(documentRect.left() * sw, w));
    // Mapping the edge after the last pixel and stepping back one lets adjacent rectangles meet
    // without gap or overlap: with w = 100 and sw = 50, columns 3..6 give 1..2, while column 2
    // alone gives the empty 1..0.
    const int right = int(FloorDivide((qint64(documentRect.right()) + 1) * sw, w) - 1);
    const int top = int(FloorDivide(documentRect.top() * sh, h));
    const int bottom = int(FloorDivide((qint64(documentRect.bottom()) + 1) * sh, h) - 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
} // namespace KLScreenMapping
