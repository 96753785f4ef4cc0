#include "KLPanelPlacement.h"

#include <algorithm>
#include <functional>

namespace
{
bool PlacementFree(const QRect& frame, const QRect& area, const QVector<QRect>& taken)
{
    if (!area.contains(frame))
        return false;
    return std::none_of(taken.cbegin(), taken.cend(), [&frame](const QRect& other) { return other.intersects(frame); });
}
} // namespace

QPoint KLPanelPlacement::Place(const QRect& current, const QRect& area, const QVector<QRect>& taken, int margin)
{
    if (PlacementFree(current, area, taken))
        return current.topLeft();
    const QSize size = current.size();
    // The heights a panel may start at: the area's top and just below each
    // taken rectangle, in order from the top.
    QVector<int> tops{area.top() + margin};
    for (const QRect& other : taken)
        tops << other.bottom() + 1 + margin;
    std::sort(tops.begin(), tops.end());
    // The columns a panel may stand in, tried in turn: at the area's right
    // edge, left of each taken rectangle from the right, at the area's left
    // edge, right of each taken rectangle.
    const int right = area.right() + 1 - margin - size.width();
    QVector<int> beside;
    for (const QRect& other : taken)
        beside << other.left() - margin - size.width();
    std::sort(beside.begin(), beside.end(), std::greater<int>());
    QVector<int> columns{right};
    columns << beside << area.left() + margin;
    for (const QRect& other : taken)
        columns << other.right() + 1 + margin;
    for (int x : qAsConst(columns))
        for (int y : qAsConst(tops))
        {
            const QRect frame(QPoint(x, y), size);
            if (PlacementFree(frame, area, taken))
                return frame.topLeft();
        }
    return QPoint(std::max(area.left(), right), area.top() + std::min(margin, std::max(0, area.height() - size.height())));
}
