#include "VNImageFilesSafeFile.h"

#include "KLLog.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A name that starts with a colon is a file here, never a Qt resource.
QString SafeFileLocalName(const QString& fileName)
{
    return fileName.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + fileName : fileName;
}

QString SafeFileError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

VNImageFilesSafeFile::VNImageFilesSafeFile(const QString& fileName, const char* logSource)
    : m_localName(SafeFileLocalName(fileName))
    , m_logSource(logSource)
    , m_file(m_localName)
{
}

VNImageFilesSafeFile::~VNImageFilesSafeFile()
{
    if (m_stream)
        std::fclose(m_stream);
}

bool VNImageFilesSafeFile::Open()
{
    // Something other than a regular file (a folder, a device, a pipe, a
    // socket), also behind a link, is never replaced.
    struct stat status;
    if (::stat(QFile::encodeName(m_localName).constData(), &status) == 0 && !S_ISREG(status.st_mode))
    {
        KL_LOG_ERROR(m_logSource,
                     QStringLiteral("\"%1\" is not a regular file and is not replaced.").arg(m_localName));
        return false;
    }
    if (!m_file.open(QIODevice::WriteOnly))
    {
        KL_LOG_ERROR(m_logSource, QStringLiteral("Cannot write \"%1\": %2").arg(m_localName, m_file.errorString()));
        return false;
    }
    // The stream has a descriptor of its own; QSaveFile keeps the file's.
    const int descriptor = ::dup(m_file.handle());
    m_stream = descriptor < 0 ? nullptr : ::fdopen(descriptor, "wb");
    if (!m_stream)
    {
        KL_LOG_ERROR(m_logSource, QStringLiteral("Cannot write \"%1\": %2").arg(m_localName, SafeFileError()));
        if (descriptor >= 0)
            ::close(descriptor);
        m_file.cancelWriting();
        return false;
    }
    return true;
}

bool VNImageFilesSafeFile::CloseStream()
{
    const bool flushed = std::fflush(m_stream) == 0 && !std::ferror(m_stream);
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    return flushed && closed;
}

VNImageFilesSafeFile::Result VNImageFilesSafeFile::Commit(const std::function<bool()>& isCancelled)
{
    if (!m_stream)
        return Result::Failed;
    // Every byte must be on the disk before the target is replaced.
    if (!CloseStream() || ::fsync(m_file.handle()) != 0)
    {
        KL_LOG_ERROR(m_logSource, QStringLiteral("Cannot write \"%1\": %2").arg(m_localName, SafeFileError()));
        m_file.cancelWriting();
        return Result::Failed;
    }
    if (isCancelled && isCancelled())
    {
        m_file.cancelWriting();
        return Result::Cancelled;
    }
    if (!m_file.commit())
    {
        KL_LOG_ERROR(m_logSource, QStringLiteral("Cannot replace \"%1\": %2").arg(m_localName, m_file.errorString()));
        return Result::Failed;
    }
    return Result::Written;
}
