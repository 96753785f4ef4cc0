#include "KLPrivateFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{
// Creates one level, or accepts an existing one only when it is our own real
// directory; a level of ours that others may enter is closed to them.
bool MakePrivateLevel(const QString& path)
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

QString KLPrivateFolder::Path(const QString& base)
{
    return QDir(base).absolutePath() + QStringLiteral("/VarnexLabs-%1").arg(::getuid());
}

QString KLPrivateFolder::Prepare(const QString& base, const QStringList& levels)
{
    // Qt answers an empty temporary path when TMPDIR names no folder; the
    // private folder then never lands in the working folder instead.
    if (base.isEmpty())
        return QString();
    QString path = Path(base);
    if (!MakePrivateLevel(path))
        return QString();
    for (const QString& level : levels)
    {
        path += QLatin1Char('/') + level;
        if (!MakePrivateLevel(path))
            return QString();
    }
    return path;
}

QString KLPrivateFolder::PrepareTemporary(const QString& base)
{
    return Prepare(base, {QStringLiteral("Varnex"), QStringLiteral("tmp")});
}
