// The ordering of input nodes and their sorted insertion.
#include "KLBatchInputModel.h"

#include <algorithm>

namespace
{
// An unset type reads as 0.
int InputNodeType(const KLBatchInputModel::NodeData& node)
{
    return node.roles.value(KLBatchInputModel::TypeRole).toInt();
}

// Compares by character code, so "B" sorts before "a".
int InputNodeCompare(const KLBatchInputModel::NodeData& a, const KLBatchInputModel::NodeData& b)
{
    return QString::compare(a.roles.value(Qt::DisplayRole).toString(), b.roles.value(Qt::DisplayRole).toString(),
                            Qt::CaseSensitive);
}
} // namespace

KLBatchInputModel::NodeData::NodeData() = default;
KLBatchInputModel::NodeData::NodeData(const NodeData& other) = default;
KLBatchInputModel::NodeData& KLBatchInputModel::NodeData::operator=(const NodeData& other) = default;
KLBatchInputModel::NodeData::~NodeData() = default;

// Equality looks at type and display text only; two nodes with the same name but different paths
// count as equal.
bool KLBatchInputModel::NodeData::operator==(const NodeData& other) const
{
    return InputNodeType(*this) == InputNodeType(other) && InputNodeCompare(*this, other) == 0;
}

bool KLBatchInputModel::NodeData::operator!=(const NodeData& other) const
{
    return !(*this == other);
}

// Type 0 comes before the other type whatever the names are: a type 0 node "z" sorts before a type
// 1 node "a". Names decide only between nodes of the same type.
bool KLBatchInputModel::NodeData::operator<(const NodeData& other) const
{
    if (InputNodeType(*this) != InputNodeType(other))
        return InputNodeType(*this) == 0;
    return InputNodeCompare(*this, other) < 0;
}

bool KLBatchInputModel::NodeData::operator<=(const NodeData& other) const
{
    if (InputNodeType(*this) != InputNodeType(other))
        return InputNodeType(*this) == 0;
    return InputNodeCompare(*this, other) <= 0;
}

bool KLBatchInputModel::NodeData::operator>(const NodeData& other) const
{
    // With the types 0 and 1 this mirrors operator<.
    if (InputNodeType(*this) != InputNodeType(other))
        return InputNodeType(*this) == 1;
    return InputNodeCompare(*this, other) > 0;
}

bool KLBatchInputModel::NodeData::operator>=(const NodeData& other) const
{
    if (InputNodeType(*this) != InputNodeType(other))
        return InputNodeType(*this) == 1;
    return InputNodeCompare(*this, other) >= 0;
}

// Moves the child below this node and returns its row. The bisection needs children that are
// already in operator< order. Inserting "b" into a, b, b, c of one type gives row 3, behind its
// equals.
template <>
int KLBatchInputModel::TreeNode<KLBatchInputModel::NodeData>::InsertChild(TreeNode* child)
{
    // Detached first, so that a move within the same parent computes the row in the list without
    // the child.
    if (child->parent)
        child->parent->children.removeOne(child);
    child->parent = this;
    // After every child that does not compare greater, found by bisection
    // alone: a walk over equal names made each insertion cost as much as its
    // equals.
    const auto place = std::upper_bound(children.begin(), children.end(), child,
                                        [](const TreeNode* a, const TreeNode* b) { return a->data < b->data; });
    const int row = int(place - children.begin());
    children.insert(row, child);
    return row;
}
