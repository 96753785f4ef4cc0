/*
 * Makes the folder on first use and checks it afresh on every call, with no result cached, so a
 * folder altered between calls is noticed.
 */
#include "KLUserRuntimeFolder.h"

#include "KLLog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

QString KLUserRuntimeFolder::Path()
{
    const QString path = QDir(QDir::tempPath()).absolutePath() + QStringLiteral("/VarnexLabs-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(path);
    // EEXIST covers a file or link too, so it only leads on to the checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
    {
        KL_LOG_ERROR("src\\KLUserRuntimeFolder", QStringLiteral("Cannot create the folder %1.").arg(path));
        return QString();
    }
    // lstat describes a link itself, so a link to a proper folder fails S_ISDIR.
    struct stat info;
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 0777) != 0700)
    {
        KL_LOG_ERROR("src\\KLUserRuntimeFolder",
                     QStringLiteral("The folder %1 is not a private folder of this user.").arg(path));
        return QString();
    }
    return path;
}
