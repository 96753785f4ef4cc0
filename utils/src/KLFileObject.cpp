/*
 * Words a path's kind and owner from a single lstat result, so both halves of the text describe
 * the same object.
 */
#include "KLFileObject.h"

#include <QtCore/QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace
{
QString FileObjectKind(mode_t mode)
{
    if (S_ISREG(mode))
        return QStringLiteral("a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    return QStringLiteral("a file of an unknown kind");
}

QString FileObjectOwner(uid_t uid)
{
    // sysconf answers -1 when it has no limit to give, and the buffer then takes 16384 bytes.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 for a uid without an account and leaves found null, so both tests
    // are needed before the name is read.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    return QStringLiteral("uid %1").arg(uid);
}
} // namespace

QString KLFileObject::Describe(const QString& path)
{
    struct stat info;
    // lstat does not follow a link, so one whose target is gone is still described.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    return QStringLiteral("%1 owned by %2").arg(FileObjectKind(info.st_mode), FileObjectOwner(info.st_uid));
}
