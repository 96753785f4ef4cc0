/*
 * Splits a rectangle into bands that meet at multiples of the tile size and hands them to the
 * callback through KLParallelFor, so that no two bands share a tile. Rows and columns use the same
 * splitter. An empty area gives no call.
 */
#include "KLTileBands.h"

#include "KLParallelFor.h"

#include <algorithm>

namespace
{
// The bands of [first, last] at multiples of side, each as its first and
// last position.
void ParallelSpans(int first, int last, int side, const std::function<void(int, int)>& work)
{
    if (last < first || side < 1)
        return;
    const int firstTile = first / side;
    const int lastTile = last / side;
    if (firstTile == lastTile)
        return work(first, last);
    KLParallelFor(lastTile - firstTile + 1, [&](int i) {
        const int tile = firstTile + i;
        // With side 128, the range 100 to 300 gives 100-127, 128-255 and 256-300.
        work(std::max(first, tile * side), std::min(last, tile * side + side - 1));
    });
}
} // namespace

void KLParallelTileRows(const QRect& area, int tileHeight, const std::function<void(const QRect&)>& work)
{
    // Division truncates towards zero, so rows -5 and 5 would both count as tile 0; such an area
    // stays whole.
    if (area.isEmpty() || area.top() < 0)
        return area.isEmpty() ? void() : work(area);
    ParallelSpans(area.top(), area.bottom(), tileHeight, [&](int top, int bottom) {
        work(QRect(QPoint(area.left(), top), QPoint(area.right(), bottom)));
    });
}

void KLParallelTileColumns(const QRect& area, int tileWidth, const std::function<void(const QRect&)>& work)
{
    if (area.isEmpty() || area.left() < 0)
        return area.isEmpty() ? void() : work(area);
    ParallelSpans(area.left(), area.right(), tileWidth, [&](int left, int right) {
        work(QRect(QPoint(left, area.top()), QPoint(right, area.bottom())));
    });
}
