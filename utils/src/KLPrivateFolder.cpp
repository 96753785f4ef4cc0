#include "KLPrivateFolder.h"

#include "KLFileObject.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
// Creates one level, or accepts an existing one only when it is our own real
// directory; a level of ours that others may enter is closed to them. On
// failure, problem says why.
bool MakePrivateLevel(const QString& path, QString& problem)
{
    const QByteArray native = QFile::encodeName(path);
    const auto failed = [&problem, &path](const QString& why) {
        problem = QStringLiteral("%1 %2.").arg(path, why);
        return false;
    };
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return failed(QStringLiteral("cannot be made: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info;
    if (::lstat(native.constData(), &info) != 0)
        return failed(QStringLiteral("cannot be looked at: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return failed(QStringLiteral("is %1, not a folder of this user").arg(KLFileObject::Describe(path)));
    if ((info.st_mode & 0777) == 0700 || ::chmod(native.constData(), 0700) == 0)
        return true;
    return failed(QStringLiteral("cannot be closed to other users: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
}
} // namespace

QString KLPrivateFolder::Path(const QString& base)
{
    return QDir(base).absolutePath() + QStringLiteral("/VarnexLabs-%1").arg(::getuid());
}

QString KLPrivateFolder::Prepare(const QString& base, const QStringList& levels, QString* problem)
{
    QString why;
    QString path;
    // Qt answers an empty temporary path when TMPDIR names no folder; the
    // private folder then never lands in the working folder instead.
    if (base.isEmpty())
        why = QStringLiteral("No temporary folder is set.");
    else if (MakePrivateLevel(path = Path(base), why))
    {
        for (const QString& level : levels)
        {
            path += QLatin1Char('/') + level;
            if (!MakePrivateLevel(path, why))
                break;
        }
    }
    if (problem)
        *problem = why;
    return why.isEmpty() ? path : QString();
}

QString KLPrivateFolder::PrepareTemporary(const QString& base)
{
    return Prepare(base, {QStringLiteral("Varnex"), QStringLiteral("tmp")});
}
