/*
 * Opens a file for reading only if it is a regular one, looking twice: by name before the open,
 * then on the descriptor, as the name may have changed hands in between. The QFile gets the
 * descriptor last; until then each failing path closes it.
 */
#include "VNImageFilesReadFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QString ReadFileError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool ReadFileRegular(int descriptor)
{
    struct stat status;
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}
} // namespace

namespace VNImageFilesReadFile
{
QString LocalName(const QString& fileName)
{
    // ":a.jpg" becomes "./:a.jpg", which Qt no longer takes for a resource.
    return fileName.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + fileName : fileName;
}

Opened Open(QFile& file, QString& reason)
{
    const QByteArray name = QFile::encodeName(file.fileName());
    const auto failed = [&reason](int error, Opened opened) {
        reason = ReadFileError(error);
        return opened;
    };
    const QString notRegular = QStringLiteral("not a regular file");
    struct stat status;
    // stat follows links, so a link to a regular file passes.
    if (::stat(name.constData(), &status) != 0)
        return failed(errno, errno == ENOENT ? Opened::Missing : Opened::Failed);
    if (!S_ISREG(status.st_mode))
    {
        reason = notRegular;
        return Opened::NotRegular;
    }
    // Without O_NONBLOCK, opening a pipe for reading would wait for a writer.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return failed(errno, errno == ENOENT ? Opened::Missing : Opened::Failed);
    if (!ReadFileRegular(descriptor))
    {
        ::close(descriptor);
        reason = notRegular;
        return Opened::NotRegular;
    }
    // The flag was needed for the open alone; later reads run in the ordinary blocking mode.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        // Kept first, since close may overwrite errno.
        const int error = errno;
        ::close(descriptor);
        return failed(error, Opened::Failed);
    }
    // On success the QFile owns the descriptor and closes it.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    {
        ::close(descriptor);
        reason = file.errorString();
        return Opened::Failed;
    }
    return Opened::Open;
}

bool IsOtherThanFile(const QString& fileName)
{
    struct stat status;
    return ::stat(QFile::encodeName(LocalName(fileName)).constData(), &status) == 0 && !S_ISREG(status.st_mode);
}
} // namespace VNImageFilesReadFile
