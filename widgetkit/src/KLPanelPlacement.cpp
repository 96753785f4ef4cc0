#include "KLPanelPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace
{
bool PlacementFree(const QRect& frame, const QRect& area, const QVector<QRect>& taken)
{
    if (!area.contains(frame))
        return false;
    return std::none_of(taken.cbegin(), taken.cend(), [&frame](const QRect& other) { return other.intersects(frame); });
}

// The heights a panel may start at in a column: the area's top and just
// below each taken rectangle, in order from the top.
QVector<int> PlacementTops(const QRect& area, const QVector<QRect>& taken, int margin)
{
    QVector<int> tops{area.top() + margin};
    for (const QRect& other : taken)
        tops << other.bottom() + 1 + margin;
    std::sort(tops.begin(), tops.end());
    return tops;
}
} // namespace

QPoint KLPanelPlacement::Place(const QRect& current, const QRect& area, const QVector<QRect>& taken, int margin,
                               Qt::Edge side)
{
    if (PlacementFree(current, area, taken))
        return current.topLeft();
    const QSize size = current.size();
    const QVector<int> tops = PlacementTops(area, taken, margin);
    // The columns a panel may stand in, tried in turn: at the area's right
    // edge, left of each taken rectangle from the right, at the area's left
    // edge, right of each taken rectangle (from the left); from the left
    // edge the other way round.
    const int right = area.right() + 1 - margin - size.width();
    const int left = area.left() + margin;
    QVector<int> leftOf;
    QVector<int> rightOf;
    for (const QRect& other : taken)
    {
        leftOf << other.left() - margin - size.width();
        rightOf << other.right() + 1 + margin;
    }
    std::sort(leftOf.begin(), leftOf.end(), std::greater<int>());
    std::sort(rightOf.begin(), rightOf.end());
    QVector<int> columns;
    if (side == Qt::LeftEdge)
        columns << left << rightOf << right << leftOf;
    else
        columns << right << leftOf << left << rightOf;
    for (int x : qAsConst(columns))
        for (int y : qAsConst(tops))
        {
            const QRect frame(QPoint(x, y), size);
            if (PlacementFree(frame, area, taken))
                return frame.topLeft();
        }
    const int corner = side == Qt::LeftEdge ? std::min(left, area.left() + std::max(0, area.width() - size.width()))
                                            : std::max(area.left(), right);
    return QPoint(corner, area.top() + std::min(margin, std::max(0, area.height() - size.height())));
}

QPoint KLPanelPlacement::Keep(const QRect& current, const QRect& area, const QVector<QRect>& taken, int margin,
                              Qt::Edge side)
{
    if (PlacementFree(current, area, taken))
        return current.topLeft();
    const QSize size = current.size();
    // In its own column: at the area's top, below or above a taken
    // rectangle, the nearest first.
    QVector<int> tops = PlacementTops(area, taken, margin);
    for (const QRect& other : taken)
        tops << other.top() - margin - size.height();
    std::stable_sort(tops.begin(), tops.end(), [&current](int a, int b) {
        return std::abs(a - current.top()) < std::abs(b - current.top());
    });
    for (int y : qAsConst(tops))
    {
        const QRect frame(QPoint(current.left(), y), size);
        if (PlacementFree(frame, area, taken))
            return frame.topLeft();
    }
    // At the area's edges, from the top down.
    const int left = area.left() + margin;
    const int right = area.right() + 1 - margin - size.width();
    for (int x : side == Qt::LeftEdge ? QVector<int>{left, right} : QVector<int>{right, left})
        for (int y : PlacementTops(area, taken, margin))
        {
            const QRect frame(QPoint(x, y), size);
            if (PlacementFree(frame, area, taken))
                return frame.topLeft();
        }
    return current.topLeft();
}
