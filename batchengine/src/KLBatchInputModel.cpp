/*
 * Presents a tree of heap-allocated nodes as a Qt item model with one column, where the invalid
 * index stands for the hidden root. A valid index carries its node's pointer, so it may be used
 * only while that node lives. Changes of structure are enclosed in Qt's begin and end calls.
 * InsertBranch and removeRows also carry file counts up the parent chain, so that the root holds
 * the total.
 */
#include "KLBatchInputModel.h"

#include "KLBatchInputModelPrivate.h"

KLBatchInputModel::KLBatchInputModel(QObject* parent)
    : QAbstractItemModel(parent)
    , d(new KLBatchInputModelPrivate)
{
}

KLBatchInputModel::~KLBatchInputModel()
{
    delete d;
}

KLBatchInputModel::Node* KLBatchInputModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : &d->root;
}

QModelIndex KLBatchInputModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= node->children.size())
        return QModelIndex();
    return createIndex(row, 0, node->children.at(row));
}

// Nodes directly below the root report an invalid parent, because the root has no index of its
// own. The parent's row is searched among its siblings, so the cost grows with their number.
QModelIndex KLBatchInputModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    Node* parentNode = NodeOf(index)->parent;
    if (!parentNode || parentNode == &d->root || !parentNode->parent)
        return QModelIndex();
    return createIndex(parentNode->parent->children.indexOf(parentNode), 0, parentNode);
}

int KLBatchInputModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return NodeOf(parent)->children.size();
}

int KLBatchInputModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant KLBatchInputModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QMap<int, QVariant>& roles = NodeOf(index)->data.roles;
    // Without a tooltip of its own, a node shows its path.
    if (role == Qt::ToolTipRole && !roles.contains(Qt::ToolTipRole))
        return roles.value(PathRole);
    return roles.value(role);
}

QMap<int, QVariant> KLBatchInputModel::itemData(const QModelIndex& index) const
{
    if (!index.isValid())
        return QMap<int, QVariant>();
    return NodeOf(index)->data.roles;
}

bool KLBatchInputModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    QMap<int, QVariant>& roles = NodeOf(index)->data.roles;
    // Storing an equal value succeeds without a signal. Validity is compared as well, to keep an
    // unset role apart from a stored value that merely compares equal.
    if (roles.value(role) == value && roles.value(role).isValid() == value.isValid())
        return true;
    roles.insert(role, value);
    // An empty role list tells views that any role may have changed.
    emit dataChanged(index, index, QVector<int>());
    return true;
}

bool KLBatchInputModel::insertRows(int row, int count, const QModelIndex& parent)
{
    Node* node = NodeOf(parent);
    // Out-of-range rows are clamped: with three children, row 10 becomes 3 and row -1 becomes 0.
    const int position = qBound(0, row, node->children.size());
    if (count < 1)
        return true;
    beginInsertRows(parent, position, position + count - 1);
    for (int i = 0; i < count; ++i)
    {
        Node* child = new Node;
        child->parent = node;
        node->children.insert(position + i, child);
    }
    endInsertRows();
    return true;
}

bool KLBatchInputModel::removeRows(int row, int count, const QModelIndex& parent)
{
    Node* node = NodeOf(parent);
    const int n = node->children.size();
    if (row >= n)
        return true;
    // Rows before the first are cut off: row -2 with count 5 becomes row 0 with count 3.
    if (row < 0)
    {
        count += row;
        row = 0;
    }
    // A count reaching past the last row is clipped.
    count = qMin(count, n - row);
    if (count <= 0)
        return true;
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
    {
        // The same row is read on each pass, so the loop relies on a deleted node leaving its
        // parent's list. Its file count has to be read before the deletion.
        Node* child = node->children.at(row);
        const int files = child->data.roles.value(FileCountRole).toInt();
        if (files != 0)
            AddFileCount(node, -files);
        delete child;
    }
    endRemoveRows();
    return true;
}

bool KLBatchInputModel::insertColumns(int, int, const QModelIndex&)
{
    return false;
}

bool KLBatchInputModel::removeColumns(int, int, const QModelIndex&)
{
    return false;
}

// Places the branch at its sorted row. A probe carrying only the branch's data finds that row,
// then leaves the list before views are told anything.
QModelIndex KLBatchInputModel::InsertBranch(Node* branch, const QModelIndex& parent)
{
    if (!branch)
        return QModelIndex();
    Node* node = NodeOf(parent);
    // The row is found first, then announced; the branch joins the list only
    // between the announcement and its end.
    Node probe;
    probe.data = branch->data;
    const int row = node->InsertChild(&probe);
    node->children.removeAt(row);
    probe.parent = nullptr;
    beginInsertRows(parent, row, row);
    if (branch->parent)
        branch->parent->children.removeOne(branch);
    branch->parent = node;
    node->children.insert(row, branch);
    endInsertRows();
    AddFileCount(node, branch->data.roles.value(FileCountRole).toInt());
    return index(row, 0, parent);
}

int KLBatchInputModel::GetFileNodesCount() const
{
    return d->root.data.roles.value(FileCountRole).toInt();
}

// Adds the count to the node and all its ancestors: 3 files put into a folder of 2 under a root of
// 5 give 5 and 8.
void KLBatchInputModel::AddFileCount(Node* node, int count)
{
    for (; node; node = node->parent)
        node->data.roles.insert(FileCountRole, node->data.roles.value(FileCountRole).toInt() + count);
}
