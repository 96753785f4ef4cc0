#pragma once
// The vector paths of one document, one row per path.

#include "document_export.h"

#include "KLPathElement.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QSize>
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
    // The combined shape of path: its subpaths' shapes joined in order by
    // their operations.
    QPainterPath CalcShape(const KLPath& path) const;

    void InsertPath(int index, const KLPath& path, const QString& name);
    void PushBackPath(const KLPath& path, const QString& name);
    bool SetPath(int index, const KLPath& path);

signals:
    void SubpathInserted(int pathIndex, int subpathIndex);
    void SubpathChanged(int pathIndex, int subpathIndex);
    void ChangesCommitted(int pathIndex, int subpathIndex);
    void SubpathRemoved(int pathIndex, int subpathIndex);

private:
    void UpdateItemDecoration(int index);
    void UpdateItemsDecorations();

    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
    QList<KLPath> m_paths;
    double m_thumbnailScale = 1.0;
    int m_thumbnailWidth = 48;
    int m_thumbnailHeight = 48;
    QSize m_spaceSize{-1, -1};
};
