/*
 * Names, creates, opens and removes temporary files through POSIX calls, refusing a symbolic link
 * at the name; both opening functions return a descriptor the caller must close, or -1.
 */
#include "KeloTemporaryFiles.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString KeloTemporaryFiles::NewFileName()
{
    // Two 64-bit numbers, each padded to 16 hex digits (255 gives 00000000000000ff), so names have
    // one length.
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
    // Not blocking: whatever stands at the name, the open never waits (a
    // regular file reads the same either way).
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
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

void KeloTemporaryFiles::Remove(const QString& path)
{
    // An open descriptor keeps the file's blocks after the unlink, so freeing them falls to the
    // close on a pool thread, not to the caller.
    const int handle = OpenForRead(path);
    ::unlink(QFile::encodeName(path).constData());
    if (handle >= 0)
        QThreadPool::globalInstance()->start([handle] { ::close(handle); });
}
