#include "KeloTemporaryFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{
// One level: made, or accepted only when it is our own real directory; a
// level of ours that others may enter is closed to them.
bool KeloMakePrivateLevel(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    if (::lstat(native.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 0777) == 0700 || ::chmod(native.constData(), 0700) == 0;
}
} // namespace

QString KeloTemporaryFiles::PrepareFolder(const QString& base)
{
    QString path = QDir(base).absolutePath();
    const QStringList levels = {QStringLiteral("VarnexLabs-%1").arg(::getuid()), QStringLiteral("Varnex"),
                                QStringLiteral("tmp")};
    for (const QString& level : levels)
    {
        path += QLatin1Char('/') + level;
        if (!KeloMakePrivateLevel(path))
            return QString();
    }
    return path;
}

QString KeloTemporaryFiles::NewFileName()
{
    QRandomGenerator* random = QRandomGenerator::system();
    return QStringLiteral("~varnxtmp.%1%2")
        .arg(random->generate64(), 16, 16, QLatin1Char('0'))
        .arg(random->generate64(), 16, 16, QLatin1Char('0'));
}

int KeloTemporaryFiles::CreateExclusive(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int KeloTemporaryFiles::OpenForRead(const QString& path)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return -1;
    struct stat info;
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(handle);
        return -1;
    }
    return handle;
}
