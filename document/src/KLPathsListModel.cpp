/*
 * Keeps a list of named paths as an item model with a thumbnail for each row. A path's geometry
 * lives in m_paths, its name and thumbnail in the item of the same row, so both must keep the same
 * order. Subpath edits take the write lock in a block of their own, release it, and then announce
 * the change under a read lock. AddSubPath and SetSubPath called without commit change m_paths at
 * once but leave the thumbnail as it was until a later commit or redraw.
 */
#include "KLPathsListModel.h"

#include "KLLog.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>

namespace
{
const char* const kPathsListModelPath = "src\\KLPathsListModel";
} // namespace

KLPathsListModel::KLPathsListModel(QObject* parent)
    : QStandardItemModel(parent)
{
    // Listening to the model's own signal lets m_paths also follow rows removed through the
    // inherited interface, not just through RemovePath.
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &KLPathsListModel::rowsAboutToBeRemoved);
}

void KLPathsListModel::SetSpaceSize(const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
    {
        KL_LOG_ERROR(kPathsListModelPath, QStringLiteral("Incorrect input size."));
        return;
    }
    {
        QWriteLocker locker(&m_lock);
        m_spaceSize = size;
        // The smaller ratio lets the whole space fit: 1000 x 500 in a 100 x 100 thumbnail gives
        // min(0.1, 0.2) = 0.1, an image of 100 x 50.
        m_thumbnailScale =
            std::min(double(m_thumbnailWidth) / size.width(), double(m_thumbnailHeight) / size.height());
    }
    // Runs after the write lock is gone, because it takes a read lock and a thread cannot hold
    // both on one QReadWriteLock.
    UpdateItemsDecorations();
}

QSize KLPathsListModel::GetSpaceSize() const
{
    QReadLocker locker(&m_lock);
    return m_spaceSize;
}

QList<KLPath> KLPathsListModel::GetPaths() const
{
    QReadLocker locker(&m_lock);
    return m_paths;
}

KLPath KLPathsListModel::GetPath(int index) const
{
    QReadLocker locker(&m_lock);
    if (index < 0 || index >= m_paths.size())
    {
        KL_LOG_ERROR(kPathsListModelPath, QStringLiteral("Wrong input index = %1").arg(index));
        return KLPath();
    }
    return m_paths.at(index);
}

QString KLPathsListModel::GetPathName(int index) const
{
    QReadLocker locker(&m_lock);
    if (index < 0 || index >= rowCount())
    {
        KL_LOG_ERROR(kPathsListModelPath, QStringLiteral("Wrong input index = %1").arg(index));
        return QString();
    }
    const QStandardItem* row = item(index);
    return row ? row->text() : QString();
}

QStringList KLPathsListModel::GetPathsNames() const
{
    QReadLocker locker(&m_lock);
    QStringList names;
    for (int row = 0; row < rowCount(); ++row)
    {
        if (const QStandardItem* rowItem = item(row))
            names.append(rowItem->text());
    }
    return names;
}

int KLPathsListModel::GetSubPathsCount(int index) const
{
    QReadLocker locker(&m_lock);
    // -1 marks a wrong index, while 0 is a path without subpaths.
    return index >= 0 && index < m_paths.size() ? m_paths.at(index).size() : -1;
}

bool KLPathsListModel::GetSubPath(int pathIndex, int subpathIndex, KLPathNodes& nodes, LogicalOp& op) const
{
    QReadLocker locker(&m_lock);
    if (!IsSubPathIndex(pathIndex, subpathIndex))
        return false;
    const auto& subpath = m_paths.at(pathIndex).at(subpathIndex);
    nodes = subpath.first;
    op = LogicalOp(subpath.second);
    return true;
}

// Takes no lock itself: the caller has to hold m_lock until it has used the answer.
bool KLPathsListModel::IsSubPathIndex(int pathIndex, int subpathIndex) const
{
    return pathIndex >= 0 && pathIndex < m_paths.size() && subpathIndex >= 0 &&
           subpathIndex < m_paths.at(pathIndex).size();
}

QPainterPath KLPathsListModel::CalcShape(const KLPath& path) const
{
    QReadLocker locker(&m_lock);
    QPainterPath shape;
    if (path.isEmpty())
        return shape;
    // The operation stored with the first subpath is not used, as there is nothing yet to combine
    // it with.
    shape = ConvertFrom(path.first().first);
    for (int i = 1; i < path.size(); ++i)
    {
        const QPainterPath subpath = ConvertFrom(path.at(i).first);
        switch (path.at(i).second)
        {
        case Replace:
            shape = subpath;
            break;
        case Add:
            shape += subpath;
            break;
        case Subtract:
            shape -= subpath;
            break;
        case Intersect:
            shape &= subpath;
            break;
        case Exclude:
            // Union minus overlap: spans 0 to 10 and 5 to 15 leave 0 to 5 and 10 to 15.
            shape = (shape + subpath) - (shape & subpath);
            break;
        default:
            break;
        }
    }
    return shape;
}

void KLPathsListModel::InsertPath(int index, const KLPath& path, const QString& name)
{
    // The views learn of the row before its path is in the list.
    if (!insertRow(index))
    {
        KL_LOG_ERROR(kPathsListModelPath, QStringLiteral("Insert error."));
        return;
    }
    {
        QWriteLocker locker(&m_lock);
        // The path and its named item go in under one lock, so a reader that locks does not find
        // the path without its name. setItem hands the item over to the model.
        m_paths.insert(index, path);
        auto* row = new QStandardItem(name);
        row->setToolTip(name);
        setItem(index, 0, row);
    }
    UpdateItemDecoration(index);
}

void KLPathsListModel::PushBackPath(const KLPath& path, const QString& name)
{
    int count = 0;
    {
        QReadLocker locker(&m_lock);
        count = m_paths.size();
    }
    // The read lock must be gone by now: InsertPath takes the write lock and would wait for it
    // forever.
    InsertPath(count, path, name);
}

void KLPathsListModel::RemovePath(int index)
{
    // The path itself is erased by the rowsAboutToBeRemoved slot while this call runs.
    if (!removeRow(index))
        KL_LOG_ERROR(kPathsListModelPath, QStringLiteral("Remove error."));
}

void KLPathsListModel::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // Only top-level rows are paths.
    if (parent.isValid())
        return;
    QWriteLocker locker(&m_lock);
    const int first = std::max(start, 0);
    // end is inclusive. It is cut to the stored paths, since a row can exist before its path does:
    // rows 1 to 5 with 3 paths erase paths 1 and 2.
    const int last = std::min(end, int(m_paths.size()) - 1);
    if (first <= last)
        m_paths.erase(m_paths.begin() + first, m_paths.begin() + last + 1);
}

bool KLPathsListModel::SetPathName(int index, const QString& name)
{
    QWriteLocker locker(&m_lock);
    QStandardItem* rowItem = index >= 0 && index < rowCount() ? item(index) : nullptr;
    if (!rowItem)
        return false;
    rowItem->setText(name);
    rowItem->setToolTip(name);
    return true;
}

bool KLPathsListModel::AddSubPath(int pathIndex, const KLPathNodes& nodes, LogicalOp op, bool commit)
{
    int last = 0;
    {
        QWriteLocker locker(&m_lock);
        if (pathIndex < 0 || pathIndex >= m_paths.size())
            return false;
        m_paths[pathIndex].append(qMakePair(nodes, int(op)));
        last = m_paths.at(pathIndex).size() - 1;
    }
    // Directly connected slots run under this read lock: they may read the model, but a change
    // made from one would wait for the write lock without end.
    QReadLocker locker(&m_lock);
    emit SubpathInserted(pathIndex, last);
    if (commit)
        CommitSubpathChanges(pathIndex, last);
    return true;
}

bool KLPathsListModel::InsertSubPath(int pathIndex, int subpathIndex, const KLPathNodes& nodes, LogicalOp op)
{
    {
        QWriteLocker locker(&m_lock);
        if (pathIndex < 0 || pathIndex >= m_paths.size())
            return false;
        KLPath& path = m_paths[pathIndex];
        // A position out of range is brought to the nearest end: -1 puts the subpath first, a
        // large one puts it last.
        path.insert(std::clamp(subpathIndex, 0, int(path.size())), qMakePair(nodes, int(op)));
    }
    QReadLocker locker(&m_lock);
    UpdateItemDecoration(pathIndex);
    emit SubpathInserted(pathIndex, subpathIndex);
    return true;
}

bool KLPathsListModel::RemoveSubPath(int pathIndex, int subpathIndex)
{
    {
        QWriteLocker locker(&m_lock);
        if (!IsSubPathIndex(pathIndex, subpathIndex))
            return false;
        m_paths[pathIndex].removeAt(subpathIndex);
    }
    QReadLocker locker(&m_lock);
    UpdateItemDecoration(pathIndex);
    emit SubpathRemoved(pathIndex, subpathIndex);
    return true;
}

bool KLPathsListModel::SetSubPath(int pathIndex, int subpathIndex, const KLPathNodes& nodes, LogicalOp op,
                                  bool commit)
{
    const int value = op;
    return ChangeSubPath(pathIndex, subpathIndex, &nodes, &value, commit);
}

bool KLPathsListModel::SetSubPath(int pathIndex, int subpathIndex, const KLPathNodes& nodes, bool commit)
{
    return ChangeSubPath(pathIndex, subpathIndex, &nodes, nullptr, commit);
}

bool KLPathsListModel::SetSubPath(int pathIndex, int subpathIndex, LogicalOp op, bool commit)
{
    const int value = op;
    return ChangeSubPath(pathIndex, subpathIndex, nullptr, &value, commit);
}

// Serves the three SetSubPath overloads: a null nodes or op leaves that half of the subpath as it
// is.
bool KLPathsListModel::ChangeSubPath(int pathIndex, int subpathIndex, const KLPathNodes* nodes, const int* op,
                                     bool commit)
{
    int last = 0;
    {
        QWriteLocker locker(&m_lock);
        if (!IsSubPathIndex(pathIndex, subpathIndex))
            return false;
        auto& subpath = m_paths[pathIndex][subpathIndex];
        if (nodes)
            subpath.first = *nodes;
        if (op)
            subpath.second = *op;
        last = m_paths.at(pathIndex).size() - 1;
    }
    QReadLocker locker(&m_lock);
    emit SubpathChanged(pathIndex, subpathIndex);
    if (commit)
        CommitSubpathChanges(pathIndex, last);
    return true;
}

void KLPathsListModel::CommitSubpathChanges(int pathIndex, int subpathIndex)
{
    QReadLocker locker(&m_lock);
    // Tested again because the editing methods release the write lock before they call this, and
    // another thread may have shortened the list in between.
    if (!IsSubPathIndex(pathIndex, subpathIndex))
        return;
    UpdateItemDecoration(pathIndex);
    emit ChangesCommitted(pathIndex, subpathIndex);
}

bool KLPathsListModel::SetPath(int index, const KLPath& path)
{
    {
        QWriteLocker locker(&m_lock);
        if (index < 0 || index >= m_paths.size())
            return false;
        m_paths[index] = path;
    }
    QReadLocker locker(&m_lock);
    // One redraw covers the whole path, ahead of the signals for its subpaths. An empty path gets
    // the redraw but no signal from the loop.
    UpdateItemDecoration(index);
    for (int i = 0; i < path.size(); ++i)
    {
        emit SubpathChanged(index, i);
        emit ChangesCommitted(index, i);
    }
    return true;
}

void KLPathsListModel::UpdateItemDecoration(int index)
{
    QReadLocker locker(&m_lock);
    QStandardItem* row = index >= 0 && index < m_paths.size() ? item(index) : nullptr;
    if (!row)
        return;
    // Only 1 or 2 is used: a device ratio of 1.5 gives 1, and 3 gives 2. Without an application
    // object it is 1.
    const double ratio = qGuiApp && qGuiApp->devicePixelRatio() >= 2.0 ? 2.0 : 1.0;
    const double factor = m_thumbnailScale * ratio;
    // In device pixels: 1000 x 500 at scale 0.1 and ratio 2 makes 200 x 100, while the path is
    // painted in a logical 100 x 50.
    const QSizeF size(m_spaceSize.width() * factor, m_spaceSize.height() * factor);
    QImage thumbnail(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    if (!thumbnail.isNull())
    {
        thumbnail.setDevicePixelRatio(ratio);
        thumbnail.fill(0xff808080);
        const KLPath& path = m_paths.at(index);
        QPainter painter(&thumbnail);
        painter.scale(m_thumbnailScale, m_thumbnailScale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // CalcShape locks for reading once more, so read locks nest on this thread.
        painter.drawPath(CalcShape(path));
        painter.setBrush(Qt::NoBrush);
        // A cosmetic pen: the outline stays one pixel wide at any scale.
        painter.setPen(QPen(Qt::black, 0));
        // Each subpath gets its own outline, so one that was subtracted from the shape can still
        // be seen.
        for (const auto& subpath : path)
            painter.drawPath(ConvertFrom(subpath.first));
        // The frame lies on the image's outermost device pixels, also at a
        // pixel ratio of 2, where the painter works in logical pixels.
        painter.resetTransform();
        painter.scale(1.0 / ratio, 1.0 / ratio);
        painter.drawRect(thumbnail.rect().adjusted(0, 0, -1, -1));
    }
    // With an empty size the image is null, and it still replaces the old thumbnail.
    row->setData(thumbnail, Qt::DecorationRole);
}

void KLPathsListModel::UpdateItemsDecorations()
{
    QReadLocker locker(&m_lock);
    for (int row = 0; row < rowCount(); ++row)
        UpdateItemDecoration(row);
}
