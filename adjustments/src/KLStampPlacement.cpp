/*
 * Places a stamp picture on a target image, either once by alignment and margins or once in each
 * cell of a grid. DrawAligned and DrawTiles first let ScaledWhole scale the stamp if the result is
 * small enough, then call DrawInArea, which asks Place for the visible piece, scales just that
 * piece if scaling is still due, and blends it. The scale factor carries the state between these
 * steps: 1.0 means the stamp is drawn as it is. Spans hold inclusive ends, so a length is last -
 * first + 1.
 */
#include "private/KLStampPlacement.h"

#include "KLBandedCompositing.h"
#include "KLStampLayout.h"
#include "KLTransformImage.h"

#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>

namespace
{
// Far beyond any picture, far inside the 64-bit range: sums of a few such
// values never overflow.
constexpr double StampLimit = 4.0e15;
constexpr int StampMostCells = 9;

qint64 StampLimited(double value)
{
    // Only NaN differs from itself; it becomes 0, since converting it to an integer is undefined.
    // The cast below drops the fraction, so callers add 0.5 to round positive values.
    if (!(value == value))
        return 0;
    return qint64(std::max(-StampLimit, std::min(StampLimit, value)));
}

// Cuts the part [first, last] of the image to an area length, by the index
// of the alignment (0 keeps the start, 1 both sides, 2 the end).
void StampFit(qint64 areaLength, int index, qint64& first, qint64& last)
{
    // For a part 0..9 and an area length of 7 the excess is 3: index 0 keeps 0..6, index 1 keeps
    // 1..7 and index 2 keeps 3..9. With both sides cut, the odd pixel goes from the end.
    const qint64 excess = (last - first + 1) - areaLength;
    if (excess <= 0)
        return;
    if (index == 1)
    {
        first += excess / 2;
        last -= excess - excess / 2;
    }
    else if (index == 2)
        first += excess;
    else
        last -= excess;
}

// Where a part of length extent + 1 lands in [areaFirst, areaLast].
void StampPosition(qint64 areaFirst, qint64 areaLast, qint64 extent, int index, qint64& first, qint64& last)
{
    // For the area 0..9 and extent 4 the slack is 5, so index 1 gives 2..6, index 0 gives 0..4 and
    // index 2 gives 5..9. The part must already fit the area, which StampFit sees to.
    if (index == 1)
    {
        const qint64 slack = (areaLast - areaFirst) - extent;
        first = areaFirst + slack / 2;
        last = areaLast - (slack - slack / 2);
    }
    else if (index == 2)
    {
        last = areaLast;
        first = areaLast - extent;
    }
    else
    {
        first = areaFirst;
        last = areaFirst + extent;
    }
}
} // namespace

double KLStampPlacement::ScaleFactor(const QSize& image, const QSize& reference)
{
    // Only widths enter the ratio: an image 500 wide with a reference 1000 wide gives 0.5,
    // whatever the heights.
    if (reference.width() >= 1 && reference.height() >= 1 && reference != image)
        return double(image.width()) / double(reference.width());
    return 1.0;
}

KLStampPlacement::Margins KLStampPlacement::ScaleMargins(const QRect& margins, double s)
{
    const auto scaled = [s](int m) { return StampLimited(double(m) * s + 0.5); };
    Margins result;
    result.left = scaled(margins.left());
    result.top = scaled(margins.top());
    result.right = scaled(margins.right());
    result.bottom = scaled(margins.bottom());
    return result;
}

void KLStampPlacement::ScaledSize(qint64 width, qint64 height, double s, qint64& scaledWidth, qint64& scaledHeight)
{
    if (s == 1.0)
    {
        scaledWidth = width;
        scaledHeight = height;
        return;
    }
    scaledWidth = StampLimited(double(width) * s + 0.5);
    scaledHeight = StampLimited(double(height) * s + 0.5);
}

// On false, source and visible are left as they were. On true they have the same size, source in
// pixels of the stamp at the given width and height, visible in pixels of the target.
bool KLStampPlacement::Place(const Span& area, qint64 width, qint64 height, const QRect& rect, int alignment,
                             Span& source, QRect& visible)
{
    if (area.x2 < area.x1 || area.y2 < area.y1 || width < 1 || height < 1 || rect.isNull())
        return false;
    const int horizontal = KLStampLayout::HorizontalIndex(alignment);
    const int vertical = KLStampLayout::VerticalIndex(alignment);
    Span part{0, 0, width - 1, height - 1};
    StampFit(area.x2 - area.x1 + 1, horizontal, part.x1, part.x2);
    StampFit(area.y2 - area.y1 + 1, vertical, part.y1, part.y2);
    Span placed;
    StampPosition(area.x1, area.x2, part.x2 - part.x1, horizontal, placed.x1, placed.x2);
    StampPosition(area.y1, area.y2, part.y2 - part.y1, vertical, placed.y1, placed.y2);

    const QRect limits = rect.normalized();
    const qint64 x1 = std::max<qint64>(placed.x1, limits.left());
    const qint64 y1 = std::max<qint64>(placed.y1, limits.top());
    const qint64 x2 = std::min<qint64>(placed.x2, limits.right());
    const qint64 y2 = std::min<qint64>(placed.y2, limits.bottom());
    if (x2 < x1 || y2 < y1)
        return false;
    // Each edge cut by the rectangle moves the matching stamp edge by the same amount. A stamp
    // 0..9 placed at 10..19 and limited to 12..17 leaves 2..7 of it.
    part.x1 += x1 - placed.x1;
    part.y1 += y1 - placed.y1;
    part.x2 += x2 - placed.x2;
    part.y2 += y2 - placed.y2;
    source = part;
    visible = QRect(QPoint(int(x1), int(y1)), QPoint(int(x2), int(y2)));
    return true;
}

void KLStampPlacement::DrawInArea(Image& target, const Image& image, double s, const Span& area, const QRect& rect,
                                  int alignment, int mode, int opacity)
{
    const double fraction = opacity / 100.0;
    Span source;
    QRect visible;
    if (s != 1.0)
    {
        qint64 width = 0;
        qint64 height = 0;
        ScaledSize(image.GetWidth(), image.GetHeight(), s, width, height);
        if (!Place(area, width, height, rect, alignment, source, visible))
            return;
        Image part(unsigned(visible.width()), unsigned(visible.height()));
        // Qt applies the left factor first: the stamp is scaled, then shifted so that source.x1,
        // source.y1 lands on the corner of the small part image.
        const QTransform transform =
            QTransform::fromScale(s, s) * QTransform::fromTranslate(-double(source.x1), -double(source.y1));
        if (TransformImage(image, transform, part, QRect()))
        {
            BlendOnInBands(part, part.GetRect(), unsigned(mode), target, visible, fraction, false);
            return;
        }
    }
    // Reached at scale 1.0 or after a failed transform. The stamp is then drawn unscaled, so it
    // needs placing by its own size.
    if (!Place(area, image.GetWidth(), image.GetHeight(), rect, alignment, source, visible))
        return;
    const QRect drawn(QPoint(int(source.x1), int(source.y1)), QPoint(int(source.x2), int(source.y2)));
    BlendOnInBands(image, drawn, unsigned(mode), target, visible, fraction, false);
}

KLStampPlacement::Image KLStampPlacement::ScaledWhole(const Image& target, const Image& image, double& s)
{
    if (s == 1.0)
        return image;
    qint64 width = 0;
    qint64 height = 0;
    ScaledSize(image.GetWidth(), image.GetHeight(), s, width, height);
    // A scaled stamp with more pixels than the target is not made whole; s keeps its value and
    // DrawInArea scales the visible piece instead.
    if (width * height > qint64(target.GetWidth()) * qint64(target.GetHeight()))
        return image;
    Image scaled{unsigned(width), unsigned(height)};
    if (!TransformImage(image, QTransform::fromScale(s, s), scaled, QRect()))
        return image;
    // The caller's factor must drop to 1.0 with this result, or DrawInArea would scale it a second
    // time.
    s = 1.0;
    return scaled;
}

void KLStampPlacement::DrawAligned(Image& target, const Image& image, double s, const QRect& rect, int alignment,
                                   const Margins& margins, int mode, int opacity)
{
    const Span area{margins.left, margins.top, qint64(target.GetWidth()) - 1 - margins.right,
                    qint64(target.GetHeight()) - 1 - margins.bottom};
    const Image drawn = ScaledWhole(target, image, s);
    DrawInArea(target, drawn, s, area, rect, alignment, mode, opacity);
}

void KLStampPlacement::DrawTiles(Image& target, const Image& image, double s, const QRect& rect,
                                 const Margins& margins, int mode, int opacity, int horizontalCount,
                                 int verticalCount)
{
    if (horizontalCount < 1 || verticalCount < 1)
        return;
    const qint64 across = std::min(horizontalCount, StampMostCells);
    const qint64 down = std::min(verticalCount, StampMostCells);
    // Whole division can leave a remainder at the right and bottom: 100 pixels over 3 cells gives
    // cells of 33, and column 99 belongs to none.
    const qint64 cellWidth = qint64(target.GetWidth()) / across;
    const qint64 cellHeight = qint64(target.GetHeight()) / down;
    const int centre = int(Qt::AlignCenter);
    const Image drawn = ScaledWhole(target, image, s);
    for (qint64 i = 0; i < across; ++i)
    {
        for (qint64 j = 0; j < down; ++j)
        {
            const Span area{i * cellWidth + margins.left, j * cellHeight + margins.top,
                            i * cellWidth + cellWidth - 1 - margins.right,
                            j * cellHeight + cellHeight - 1 - margins.bottom};
            DrawInArea(target, drawn, s, area, rect, centre, mode, opacity);
        }
    }
}
