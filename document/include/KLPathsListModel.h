#pragma once
// The vector paths of one document, one row per path.

#include "document_export.h"

#include "KLPathElement.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtGui/QPainterPath>
#include <QtGui/QStandardItemModel>

class DOCUMENT_EXPORT KLPathsListModel : public QStandardItemModel
{
    Q_OBJECT

public:
    // How a subpath combines with the shape of the subpaths before it.
    enum LogicalOp
    {
        Replace = 0,
        Add = 1,
        Subtract = 2,
        Intersect = 3,
        Exclude = 4
    };

    explicit KLPathsListModel(QObject* parent = nullptr);

    // The canvas size the path coordinates refer to; only positive sizes.
    void SetSpaceSize(const QSize& size);
    QSize GetSpaceSize() const;

    QList<KLPath> GetPaths() const;
    KLPath GetPath(int index) const;
    QString GetPathName(int index) const;
    QStringList GetPathsNames() const;
    // -1 for an index outside the paths.
    int GetSubPathsCount(int index) const;
    // False, leaving nodes and op untouched, when either index is out of range.
    bool GetSubPath(int pathIndex, int subpathIndex, KLPathNodes& nodes, LogicalOp& op) const;
    // The combined shape of path: its subpaths' shapes joined in order by
    // their operations.
    QPainterPath CalcShape(const KLPath& path) const;

    void InsertPath(int index, const KLPath& path, const QString& name);
    void PushBackPath(const KLPath& path, const QString& name);
    // The path leaves the list when its row goes (rowsAboutToBeRemoved).
    void RemovePath(int index);
    bool SetPath(int index, const KLPath& path);
    // Renames the row; the thumbnail stays as it is.
    bool SetPathName(int index, const QString& name);

    // The subpath changes answer false when an index is out of range. Each
    // changes under the write lock, then emits under the read lock: a receiver
    // connected directly may read the model but must not change it.
    bool AddSubPath(int pathIndex, const KLPathNodes& nodes, LogicalOp op, bool commit);
    // subpathIndex is clamped into 0..count; the signal carries it unclamped.
    bool InsertSubPath(int pathIndex, int subpathIndex, const KLPathNodes& nodes, LogicalOp op);
    bool RemoveSubPath(int pathIndex, int subpathIndex);
    // With commit, the path's last subpath is committed, whichever one was set.
    bool SetSubPath(int pathIndex, int subpathIndex, const KLPathNodes& nodes, LogicalOp op, bool commit);
    bool SetSubPath(int pathIndex, int subpathIndex, const KLPathNodes& nodes, bool commit);
    bool SetSubPath(int pathIndex, int subpathIndex, LogicalOp op, bool commit);
    // Redraws the path's thumbnail and emits ChangesCommitted for a valid pair.
    void CommitSubpathChanges(int pathIndex, int subpathIndex);

signals:
    void SubpathInserted(int pathIndex, int subpathIndex);
    void SubpathChanged(int pathIndex, int subpathIndex);
    void ChangesCommitted(int pathIndex, int subpathIndex);
    void SubpathRemoved(int pathIndex, int subpathIndex);

private slots:
    // Drops the paths of the rows about to go, whoever removes them.
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end);

private:
    // Replaces the given parts of one subpath, then emits SubpathChanged and
    // commits when asked.
    bool ChangeSubPath(int pathIndex, int subpathIndex, const KLPathNodes* nodes, const int* op, bool commit);
    // Only with the lock held.
    bool IsSubPathIndex(int pathIndex, int subpathIndex) const;
    void UpdateItemDecoration(int index);
    void UpdateItemsDecorations();

    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
    QList<KLPath> m_paths;
    double m_thumbnailScale = 1.0;
    int m_thumbnailWidth = 48;
    int m_thumbnailHeight = 48;
    QSize m_spaceSize{-1, -1};
};
