/*
 * Item model that keeps one painter path beside each top-level row, with the icon and name held in
 * the row's item. The path list and the rows must stay in step, because a row number is used as
 * the index into both. InsertPath() adds to both, while removal drops paths in answer to the
 * model's own signal.
 */
#include "KeloCustomShapePresetModel.h"

#include "KLLog.h"

namespace
{
const char* const kShapePresetSource = "src\\KeloCustomShapePresetModel";
} // namespace

KeloCustomShapePresetModel::KeloCustomShapePresetModel(QObject* parent)
    : QStandardItemModel(parent)
{
    // Listening to the signal also covers rows removed through the base class rather than
    // RemovePath().
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &KeloCustomShapePresetModel::rowsAboutToBeRemoved);
}

KeloCustomShapePresetModel::~KeloCustomShapePresetModel() = default;

void KeloCustomShapePresetModel::PushBackPath(const QPainterPath& path, const QIcon& icon, const QString& name)
{
    InsertPath(m_paths.size(), path, icon, name);
}

// The path goes in before the row, so that a view told of the new row finds
// its path already there.
void KeloCustomShapePresetModel::InsertPath(int row, const QPainterPath& path, const QIcon& icon,
                                            const QString& name)
{
    // A row equal to the size is valid and appends, which PushBackPath() relies on.
    if (row < 0 || row > m_paths.size())
        return;
    m_paths.insert(row, path);
    insertRow(row, new QStandardItem(icon, name));
}

void KeloCustomShapePresetModel::RemovePath(int row)
{
    // The path is not removed here but in rowsAboutToBeRemoved(); a row out of range emits no
    // signal and leaves both lists alone.
    removeRow(row);
}

int KeloCustomShapePresetModel::GetPathCount() const
{
    return m_paths.size();
}

QPainterPath KeloCustomShapePresetModel::GetPath(int row) const
{
    if (row < 0 || row >= m_paths.size()) {
        KL_LOG_ERROR(kShapePresetSource, QStringLiteral("Wrong path index."));
        return QPainterPath();
    }
    return m_paths.at(row);
}

QIcon KeloCustomShapePresetModel::GetIcon(int row) const
{
    const QModelIndex at = index(row, 0);
    if (!at.isValid()) {
        KL_LOG_ERROR(kShapePresetSource, QStringLiteral("Wrong path index."));
        return QIcon();
    }
    return at.data(Qt::DecorationRole).value<QIcon>();
}

QString KeloCustomShapePresetModel::GetName(int row) const
{
    const QModelIndex at = index(row, 0);
    if (!at.isValid()) {
        KL_LOG_ERROR(kShapePresetSource, QStringLiteral("Wrong path index."));
        return QString();
    }
    return at.data(Qt::DisplayRole).toString();
}

void KeloCustomShapePresetModel::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    if (parent.isValid())
        return;
    // Goes backwards so that removals don't shift rows still to come: for rows 1 to 2, going
    // forwards would remove path 1 and then the former path 3.
    for (int row = end; row >= start; --row) {
        if (row >= 0 && row < m_paths.size())
            m_paths.removeAt(row);
    }
}
