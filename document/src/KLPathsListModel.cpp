#include "KLPathsListModel.h"

#include "KLLog.h"

#include <algorithm>

KLPathsListModel::KLPathsListModel(QObject* parent)
    : QStandardItemModel(parent)
{
}

void KLPathsListModel::SetSpaceSize(const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
    {
        KL_LOG_ERROR("src\\KLPathsListModel", QStringLiteral("Incorrect input size."));
        return;
    }
    QWriteLocker locker(&m_lock);
    m_spaceSize = size;
    m_thumbnailScale = std::min(double(m_thumbnailWidth) / size.width(), double(m_thumbnailHeight) / size.height());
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

QString KLPathsListModel::GetPathName(int index) const
{
    QReadLocker locker(&m_lock);
    const QStandardItem* row = index >= 0 && index < m_paths.size() ? item(index) : nullptr;
    return row ? row->text() : QString();
}

void KLPathsListModel::PushBackPath(const KLPath& path, const QString& name)
{
    QWriteLocker locker(&m_lock);
    m_paths.append(path);
    auto* row = new QStandardItem(name);
    row->setToolTip(name);
    appendRow(row);
}
