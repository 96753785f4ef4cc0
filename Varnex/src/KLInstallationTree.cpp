#include "KLInstallationTree.h"

#include "KLLog.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtCore/QPair>
#include <QtCore/QVector>

#include <algorithm>

namespace
{
constexpr const char* InstallationTreeLogPath = "src\\KLInstallationTree";

// A folder of the walk with the index of the folder that queued it, so that
// its ancestors can be told from its canonical path.
struct InstallationTreeFolder
{
    QString path;
    QString canonical;
    int parent;
};

// True when the folder's canonical path is that of the folder itself seen
// higher up: entering it would walk a link cycle again and again.
bool InstallationTreeRevisits(const QVector<InstallationTreeFolder>& folders, int index)
{
    const QString& canonical = folders.at(index).canonical;
    if (canonical.isEmpty())
        return false;
    for (int up = folders.at(index).parent; up >= 0; up = folders.at(up).parent)
        if (folders.at(up).canonical == canonical)
            return true;
    return false;
}

// A build tree runs the programs from its "bin" and "Resources" folders, next
// to thousands of intermediate build files that are no part of the
// installation; only those two folders of its root are walked.
bool InstallationTreeIsBuildTree(const QString& root)
{
    return QFileInfo::exists(root + QStringLiteral("/CMakeCache.txt"));
}

bool InstallationTreeBuildFolder(const QString& name)
{
    return name == QLatin1String("bin") || name == QLatin1String("Resources");
}
} // namespace

void ListInstallationTree(const QString& root, bool recursive)
{
    QString text;
    QTextStream stream(&text);
    stream << '\n' << '\n';
    // The queue is the vector itself, read from its front.
    QVector<InstallationTreeFolder> folders;
    folders.append({root, QFileInfo(root).canonicalFilePath(), -1});
    const bool buildTree = InstallationTreeIsBuildTree(root);
    for (int next = 0; next < folders.size(); ++next)
    {
        const QString path = folders.at(next).path;
        stream << path << '\n';
        if (InstallationTreeRevisits(folders, next))
            continue;
        // One read of the folder gives both lists, each sorted by name as
        // QDir sorts them.
        QStringList files;
        QVector<QPair<QString, bool>> subfolders;
        QDirIterator entries(path, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        while (entries.hasNext())
        {
            entries.next();
            const QFileInfo info = entries.fileInfo();
            if (info.isDir())
                subfolders.append({info.fileName(), info.isSymLink()});
            else
                files << info.fileName();
        }
        std::sort(files.begin(), files.end());
        for (const QString& file : files)
            stream << path << '/' << file << '\n';
        if (!recursive)
            continue;
        std::sort(subfolders.begin(), subfolders.end());
        const QString canonical = folders.at(next).canonical;
        for (const auto& sub : subfolders)
        {
            if (next == 0 && buildTree && !InstallationTreeBuildFolder(sub.first))
                continue;
            const QString subPath = path + QLatin1Char('/') + sub.first;
            // Only a link moves elsewhere; any other folder lies below its parent.
            const QString subCanonical = sub.second || canonical.isEmpty() ? QFileInfo(subPath).canonicalFilePath()
                                                                          : canonical + QLatin1Char('/') + sub.first;
            folders.append({subPath, subCanonical, next});
        }
    }
    stream << '\n';
    stream.flush();
    KL_LOG_ERROR(InstallationTreeLogPath, text);
}
