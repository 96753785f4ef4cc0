#include "KLSingleInstance.h"

#include "KLPipeSession.h"

#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

const char* const KLSingleInstance::Key = "6f1c2a9e-4b7d-4e35-9a8c-2d5e7b3f0a61";

KLSingleInstance::KLSingleInstance() = default;

KLSingleInstance::~KLSingleInstance()
{
    Release();
}

KLSingleInstance::State KLSingleInstance::Acquire()
{
    if (m_descriptor >= 0)
        return First;
    // The pipes' private folder (0700, ours) holds the lock file as well.
    const QString path = KLPipeSession::SocketPath(QLatin1String(Key) + QStringLiteral(".lock"));
    if (path.isEmpty())
        return Unavailable;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Unavailable;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        if (error == EINTR)
            continue;
        ::close(fd);
        return error == EWOULDBLOCK ? Second : Unavailable;
    }
    m_descriptor = fd;
    return First;
}

void KLSingleInstance::Release()
{
    if (m_descriptor < 0)
        return;
    ::close(m_descriptor);
    m_descriptor = -1;
}
