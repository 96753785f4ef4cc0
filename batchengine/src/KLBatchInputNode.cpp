// The ordering of input nodes and their sorted insertion.
#include "KLBatchInputModel.h"

namespace
{
int InputNodeType(const KLBatchInputModel::NodeData& node)
{
    return node.roles.value(KLBatchInputModel::TypeRole).toInt();
}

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

bool KLBatchInputModel::NodeData::operator==(const NodeData& other) const
{
    return InputNodeType(*this) == InputNodeType(other) && InputNodeCompare(*this, other) == 0;
}

bool KLBatchInputModel::NodeData::operator!=(const NodeData& other) const
{
    return !(*this == other);
}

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

template <>
int KLBatchInputModel::TreeNode<KLBatchInputModel::NodeData>::InsertChild(TreeNode* child)
{
    if (child->parent)
        child->parent->children.removeOne(child);
    child->parent = this;
    const int n = children.size();
    if (n == 0)
    {
        children.append(child);
        return 0;
    }
    int lo = 0;
    int hi = n - 1;
    int mid = (n - 1) / 2;
    while (lo != hi)
    {
        const NodeData& current = children.at(mid)->data;
        if (current < child->data)
        {
            lo = qMin(mid + 1, n - 1);
        }
        else if (current > child->data)
        {
            hi = qMax(mid, 0);
        }
        else
        {
            int row = mid;
            while (row < n && !(children.at(row)->data != child->data))
                ++row;
            children.insert(row, child);
            return row;
        }
        mid = (lo + hi) / 2;
    }
    const int row = children.at(mid)->data <= child->data ? qMin(mid + 1, n) : mid;
    children.insert(row, child);
    return row;
}
