#include "VNImageFilesSafeCommit.h"

#include "KLLog.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace VNImageFilesSafeCommit
{
namespace
{
// A name that starts with a colon is a file here, never a Qt resource.
QString CommitLocalName(const QString& fileName)
{
    return fileName.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + fileName : fileName;
}

// False, logged, when something other than a regular file (a folder, a
// device, a pipe, a socket) stands at the target, also behind a link.
bool CommitTargetReplaceable(const QString& localName, const char* logSource)
{
    struct stat status;
    if (::stat(QFile::encodeName(localName).constData(), &status) != 0)
        return true;
    if (S_ISREG(status.st_mode))
        return true;
    KL_LOG_ERROR(logSource, QStringLiteral("\"%1\" is not a regular file and is not replaced.").arg(localName));
    return false;
}
} // namespace

Result Commit(const QString& fileName, const char* data, size_t size, const std::function<bool()>& isCancelled,
              const char* logSource)
{
    const QString localName = CommitLocalName(fileName);
    if (!CommitTargetReplaceable(localName, logSource))
        return Result::Failed;
    QSaveFile file(localName);
    if (!file.open(QIODevice::WriteOnly))
    {
        KL_LOG_ERROR(logSource, QStringLiteral("Cannot write \"%1\": %2").arg(localName, file.errorString()));
        return Result::Failed;
    }
    // Every byte must reach the disk before the target is replaced; the
    // rename itself is left to QSaveFile, which discards the temporary file
    // when it is not committed.
    const bool written = file.write(data, qint64(size)) == qint64(size) && file.flush() &&
                         file.error() == QFileDevice::NoError;
    const bool synced = written && ::fsync(file.handle()) == 0;
    if (!written || !synced)
    {
        const QString reason = written ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        file.cancelWriting();
        KL_LOG_ERROR(logSource, QStringLiteral("Cannot write \"%1\": %2").arg(localName, reason));
        return Result::Failed;
    }
    if (isCancelled && isCancelled())
    {
        file.cancelWriting();
        return Result::Cancelled;
    }
    if (!file.commit())
    {
        KL_LOG_ERROR(logSource, QStringLiteral("Cannot replace \"%1\": %2").arg(localName, file.errorString()));
        return Result::Failed;
    }
    return Result::Written;
}
} // namespace VNImageFilesSafeCommit
