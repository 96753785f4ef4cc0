#pragma once

#include "batchengine_export.h"

#include "VNFileBookmark.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QVariant>

class KLBatchInputModelPrivate;

// The inputs of a batch: a tree of folder and file nodes. Siblings stay sorted
// (folders before files, each group by name) and every node counts the file
// nodes of its subtree (role 262), so the model knows at once how many files a
// batch will process.
class BATCHENGINE_EXPORT KLBatchInputModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role
    {
        InfoRole = Qt::UserRole + 1,          // 257, short info text
        TypeRole = Qt::UserRole + 2,          // 258, 0 folder, 1 file
        PathRole = Qt::UserRole + 3,          // 259, full path
        ModificationRole = Qt::UserRole + 4,  // 260, last modification as text
        ExistsRole = Qt::UserRole + 5,        // 261, the file or folder exists
        FileCountRole = Qt::UserRole + 6      // 262, file nodes in the subtree
    };

    // The data of one node; ordered folders first, then by case-sensitive name.
    struct BATCHENGINE_EXPORT NodeData
    {
        NodeData();
        NodeData(const NodeData& other);
        NodeData& operator=(const NodeData& other);
        ~NodeData();

        bool operator==(const NodeData& other) const;
        bool operator!=(const NodeData& other) const;
        bool operator<(const NodeData& other) const;
        bool operator<=(const NodeData& other) const;
        bool operator>(const NodeData& other) const;
        bool operator>=(const NodeData& other) const;

        QMap<int, QVariant> roles;
        VNFileBookmark bookmark;
    };

    // One node of the tree; it owns its children.
    template <class T>
    struct TreeNode
    {
        TreeNode() = default;
        TreeNode(const TreeNode&) = delete;
        TreeNode& operator=(const TreeNode&) = delete;
        ~TreeNode()
        {
            const QList<TreeNode*> owned = children;
            children.clear();
            for (TreeNode* child : owned)
            {
                child->parent = nullptr;
                delete child;
            }
            if (parent)
                parent->children.removeOne(this);
        }

        // Detaches the child from its former parent and inserts it after every
        // child that does not compare greater; returns its row.
        int InsertChild(TreeNode* child);

        T data;
        TreeNode* parent = nullptr;
        QList<TreeNode*> children;
    };
    using Node = TreeNode<NodeData>;

    explicit KLBatchInputModel(QObject* parent);
    ~KLBatchInputModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;

    // Inserts a ready-made branch at its sorted place under parent and adds its
    // file count to every ancestor; the model owns the branch afterwards.
    QModelIndex InsertBranch(Node* branch, const QModelIndex& parent);
    int GetFileNodesCount() const;

    // Adds count to role 262 of the node and of every ancestor.
    static void AddFileCount(Node* node, int count);

private:
    Node* NodeOf(const QModelIndex& index) const;

    KLBatchInputModelPrivate* const d;
};

// Sorted insertion by bisection; an equal node goes after all its equals.
template <>
BATCHENGINE_EXPORT int KLBatchInputModel::TreeNode<KLBatchInputModel::NodeData>::InsertChild(TreeNode* child);
