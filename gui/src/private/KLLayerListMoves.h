#pragma once
// The list rearrangements behind the layer order operations: items at some
// positions taken out and put back as one block before or after the item at
// a target position, or reversed among themselves. Positions are distinct
// and lie in the list.

#include <QtCore/QList>

#include <algorithm>

namespace KLLayerListMoves
{
// Takes the items at positions out of list (keeping their order) and
// inserts them as one block at insertAt(n), n being computed by the caller.
template <class T>
void Reinsert(const QList<int>& sortedPositions, int insertAt, QList<T>& list)
{
    QList<T> block;
    for (int position : sortedPositions)
        block.append(list.at(position));
    for (int i = sortedPositions.size() - 1; i >= 0; --i)
        list.removeAt(sortedPositions.at(i));
    for (int i = 0; i < block.size(); ++i)
        list.insert(insertAt + i, block.at(i));
}

// Right before the item that stood at target.
template <class T>
void MoveListItemsOver(QList<int> positions, int target, QList<T>& list)
{
    std::sort(positions.begin(), positions.end());
    const int below = int(std::count_if(positions.begin(), positions.end(), [target](int p) { return p < target; }));
    Reinsert(positions, target - below, list);
}

// Right after the item that stood at target.
template <class T>
void MoveListItemsUnder(QList<int> positions, int target, QList<T>& list)
{
    std::sort(positions.begin(), positions.end());
    const int notAbove = int(std::count_if(positions.begin(), positions.end(), [target](int p) { return p <= target; }));
    Reinsert(positions, target - notAbove + 1, list);
}

// The item at the k-th smallest position takes the one at the k-th largest.
template <class T>
void ReverseListItems(QList<int> positions, QList<T>& list)
{
    if (positions.size() < 2)
        return;
    std::sort(positions.begin(), positions.end());
    const QList<T> copy = list;
    for (int k = 0; k < positions.size(); ++k)
        list[positions.at(k)] = copy.at(positions.at(positions.size() - 1 - k));
}
} // namespace KLLayerListMoves
