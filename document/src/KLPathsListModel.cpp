#include "KLPathsListModel.h"

#include "KLLog.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>

namespace
{
const char* const kPathsListModelPath = "src\\KLPathsListModel";
} // namespace

KLPathsListModel::KLPathsListModel(QObject* parent)
    : QStandardItemModel(parent)
{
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
        m_thumbnailScale =
            std::min(double(m_thumbnailWidth) / size.width(), double(m_thumbnailHeight) / size.height());
    }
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

QPainterPath KLPathsListModel::CalcShape(const KLPath& path) const
{
    QReadLocker locker(&m_lock);
    QPainterPath shape;
    if (path.isEmpty())
        return shape;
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
    InsertPath(count, path, name);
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
    const double ratio = qGuiApp && qGuiApp->devicePixelRatio() >= 2.0 ? 2.0 : 1.0;
    const double factor = m_thumbnailScale * ratio;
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
        painter.drawPath(CalcShape(path));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        for (const auto& subpath : path)
            painter.drawPath(ConvertFrom(subpath.first));
        painter.resetTransform();
        painter.drawRect(thumbnail.rect().adjusted(0, 0, -1, -1));
    }
    row->setData(thumbnail, Qt::DecorationRole);
}

void KLPathsListModel::UpdateItemsDecorations()
{
    QReadLocker locker(&m_lock);
    for (int row = 0; row < rowCount(); ++row)
        UpdateItemDecoration(row);
}
