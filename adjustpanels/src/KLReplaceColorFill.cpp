/*
 * Turns the colour replacement settings into a start corner and packed pixel values.
 */
#include "KLReplaceColorFill.h"

#include <QtGui/QColor>

#include <algorithm>

QPoint KLReplaceColorFill::StartPoint(int position, int width, int height)
{
    switch (position)
    {
    case 1:
        return QPoint(width - 1, 0);
    case 2:
        return QPoint(0, height - 1);
    case 3:
        return QPoint(width - 1, height - 1);
    default:
        return QPoint(0, 0);
    }
}

KLRGBA32i KLReplaceColorFill::FillPixel(const QColor& color, int opacity)
{
    // Percent to a byte, rounded down and limited: 50 gives 127, 120 gives 255.
    const qint64 alpha = std::min<qint64>(std::max<qint64>(qint64(opacity) * 255 / 100, 0), 255);
    return KLRGBA32i((color.rgb() & 0x00FFFFFFu) | quint32(alpha) << 24);
}

KLRGBA32i KLReplaceColorFill::TolerancePixel(int tolerance)
{
    // Repeats the limited tolerance in all four bytes: 16 becomes 0x10101010.
    return KLRGBA32i(quint32(std::min(std::max(tolerance, 0), 255)) * 0x01010101u);
}
