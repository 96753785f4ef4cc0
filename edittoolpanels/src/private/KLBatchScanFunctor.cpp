/*
 * Turns one path into a batch node and, for a folder, lists what is to be scanned next. The call
 * operator does not touch the parent node but only passes its pointer on in the result, so
 * attaching is left to the receiver. A result without a node means that the path was rejected: it
 * doesn't exist, leads back into a folder already entered, or has an unsupported suffix. Folders
 * are listed one level deep; deeper levels need further calls with the returned paths and entered
 * list.
 */
#include "KLBatchScanFunctor.h"

#include "VNImageFileManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace
{
// The kind is 0 for a folder and 1 for a file, and the file count starts at the same number. The
// node has no owner yet; whoever receives the result must attach or delete it.
KLBatchInputModel::Node* BatchScanNode(const QString& path, const QString& name, const QVariant& type, int kind,
                                       int files)
{
    auto* node = new KLBatchInputModel::Node;
    QMap<int, QVariant>& roles = node->data.roles;
    roles.insert(Qt::DisplayRole, name);
    roles.insert(Qt::ToolTipRole, path);
    roles.insert(KLBatchInputModel::InfoRole, type);
    roles.insert(KLBatchInputModel::TypeRole, kind);
    roles.insert(KLBatchInputModel::PathRole, path);
    roles.insert(KLBatchInputModel::ExistsRole, true);
    roles.insert(KLBatchInputModel::FileCountRole, files);
    return node;
}

// entryList returns bare names, which would otherwise be looked up in the working directory by the
// next scan.
QStringList BatchScanAbsolute(const QDir& folder, const QStringList& names)
{
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths << folder.absoluteFilePath(name);
    return paths;
}
} // namespace

ScanFunctor::ScanFunctor(KLBatchInputModel::Node* parent, const QStringList& filters, const QStringList& entered)
    : m_parent(parent)
    , m_filters(filters)
    , m_entered(entered)
{
}

BatchScanResult ScanFunctor::operator()(const QString& path) const
{
    BatchScanResult result;
    result.parent = m_parent;
    result.path = path;
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    // cleanPath drops a trailing slash: "/a/b/" becomes "/a/b", whose fileName is "b" and not
    // empty.
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    if (info.isDir())
    {
        // The canonical path has its links resolved. With "/a" entered, a link "/a/x" pointing to
        // "/a" is found in the list and gets no node, which ends the loop. The list holds only
        // folders above this path, so a folder reached by two separate branches is scanned in
        // both.
        const QString canonical = info.canonicalFilePath();
        if (m_entered.contains(canonical))
            return result;
        result.node = BatchScanNode(absolute, QFileInfo(absolute).fileName(),
                                    QCoreApplication::translate("QObject", "Folder"), 0, 0);
        result.node->data.roles.insert(KLBatchInputModel::ModificationRole,
                                       info.lastModified().toString(Qt::TextDate));
        ListFolder(QDir(absolute), m_filters, &result.files, &result.folders);
        result.entered = m_entered;
        result.entered << canonical;
        return result;
    }
    // Files named directly haven't passed the filter of ListFolder, so the suffix is tested here.
    // "Photo.JPG" gives "*.jpg"; as the comparison is case-sensitive, the filters must be in lower
    // case to match.
    const QString pattern = QStringLiteral("*.%1").arg(info.suffix().toLower());
    if (m_filters.contains(pattern, Qt::CaseSensitive))
        result.node = BatchScanNode(absolute, info.fileName(), info.suffix(), 1, 1);
    return result;
}

// Without a file manager the list is empty, and the call operator then accepts no file. The format
// "varnx" is left out, so its files get no node either.
QStringList ScanFunctor::NameFilters()
{
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    if (!files)
        return QStringList();
    QStringList filters;
    for (const QString& format : files->GetSupportedReadFormats())
    {
        if (format != QLatin1String("varnx"))
            filters << QStringLiteral("*.%1").arg(format);
    }
    return filters;
}

// Two listings are needed because name filters would apply to folders as well, and one named
// "holiday" would fail "*.jpg". An empty filter list lets all files through here, but the call
// operator still rejects them.
void ScanFunctor::ListFolder(const QDir& folder, const QStringList& filters, QStringList* files, QStringList* folders)
{
    *files = BatchScanAbsolute(folder, folder.entryList(filters, QDir::Files, QDir::Unsorted));
    *folders = BatchScanAbsolute(folder, folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted));
}
