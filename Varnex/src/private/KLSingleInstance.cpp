/*
 * Tells whether this process is the first instance by trying, without waiting, to lock a file.
 * Acquire keeps the descriptor in m_descriptor while the lock is held; Release, which the
 * destructor also runs, closes it and so gives the lock up. The file itself stays on disk, as only
 * the lock counts.
 */
#include "KLSingleInstance.h"

#include "KLFileObject.h"
#include "KLPipeSession.h"

#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const char* const KLSingleInstance::Key = "6f1c2a9e-4b7d-4e35-9a8c-2d5e7b3f0a61";

KLSingleInstance::KLSingleInstance() = default;

KLSingleInstance::~KLSingleInstance()
{
    Release();
}

KLSingleInstance::State KLSingleInstance::Acquire()
{
    m_problem.clear();
    // A second open would get its own flock owner, clash with our lock and answer Second.
    if (m_descriptor >= 0)
        return First;
    // The pipes' private folder (0700, ours) holds the lock file as well.
    const QString path = KLPipeSession::SocketPath(QLatin1String(Key) + QStringLiteral(".lock"), &m_problem);
    if (path.isEmpty())
        return Unavailable;
    // Without O_CLOEXEC a program started from here could keep the lock after we exit; O_NOFOLLOW
    // refuses a symbolic link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        // Saved first, as later calls may overwrite errno.
        const int error = errno;
        const QString object = KLFileObject::Describe(path);
        m_problem = object.isEmpty() ? QStringLiteral("The lock file %1 cannot be made: %2.")
                                           .arg(path, QString::fromLocal8Bit(std::strerror(error)))
                                     : QStringLiteral("The lock file %1 is %2; it cannot be opened: %3.")
                                           .arg(path, object, QString::fromLocal8Bit(std::strerror(error)));
        return Unavailable;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        if (error == EINTR)
            continue;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Second;
        m_problem = QStringLiteral("The lock file %1 cannot be locked: %2.")
                        .arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return Unavailable;
    }
    m_descriptor = fd;
    return First;
}

QString KLSingleInstance::Problem() const
{
    return m_problem;
}

void KLSingleInstance::Release()
{
    if (m_descriptor < 0)
        return;
    ::close(m_descriptor);
    // Makes a repeated Release harmless and lets Acquire try afresh.
    m_descriptor = -1;
}
