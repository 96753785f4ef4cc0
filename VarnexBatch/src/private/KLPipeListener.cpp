#include "KLPipeListener.h"

#include "KLBatchMessage.h"
#include "KLLog.h"
#include "KLPipeSession.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace
{
const char* const pipeListenerLogPath = "src\\private\\KLPipeListener";

// Tells whoever started the server, on its standard output, that the server
// listens. A reader that has gone must not end the server: the signal of a
// broken pipe is held back while writing and taken if the write raised it.
void PipeListenerTellListening()
{
    sigset_t brokenPipe;
    sigset_t previous;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    sigset_t pending;
    const bool heldBefore = ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &previous) == 0 && sigpending(&pending) == 0
        && sigismember(&pending, SIGPIPE) == 1;
    const char* line = KLBatchMessage::ServerListening;
    size_t left = std::strlen(line);
    while (left > 0)
    {
        const ssize_t written = ::write(STDOUT_FILENO, line, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            if (written < 0 && errno == EPIPE && !heldBefore)
            {
                const struct timespec none = {0, 0};
                ::sigtimedwait(&brokenPipe, nullptr, &none);
            }
            break;
        }
        line += written;
        left -= size_t(written);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}
} // namespace

KLPipeListener::KLPipeListener(QObject* parent)
    : QLocalServer(parent)
    , m_watch(new QTimer(this))
{
    m_watch->setInterval(WatchInterval);
    connect(m_watch, &QTimer::timeout, this, &KLPipeListener::Watch);
}

void KLPipeListener::KeepListening(const QString& pipeName)
{
    m_pipeName = pipeName;
    m_socketFile = SocketFile();
    m_watch->start();
    PipeListenerTellListening();
}

void KLPipeListener::StopListening()
{
    m_watch->stop();
    close();
}

void KLPipeListener::incomingConnection(quintptr socketDescriptor)
{
    if (m_failed)
    {
        m_failed = false;
        KL_LOG_ERROR(pipeListenerLogPath, QStringLiteral("Connections are accepted again."));
    }
    QLocalServer::incomingConnection(socketDescriptor);
}

QPair<dev_t, ino_t> KLPipeListener::SocketFile() const
{
    struct stat info;
    if (!isListening() || ::stat(QFile::encodeName(fullServerName()).constData(), &info) != 0)
        return {};
    return qMakePair(info.st_dev, info.st_ino);
}

void KLPipeListener::Watch()
{
    // A server whose accepting failed still counts as listening, under its
    // name, and tells nothing; but it has removed its socket.
    if (SocketFile() == m_socketFile)
        return;
    if (!m_failed)
    {
        m_failed = true;
        KL_LOG_ERROR(pipeListenerLogPath,
                     QStringLiteral("Accepting a connection failed (%1): the server listens again.").arg(errorString()));
    }
    // The private folder is checked again.
    const QString path = KLPipeSession::SocketPath(m_pipeName);
    // Closing removes whatever file has the socket's name: a socket that is
    // not this server's stays, and the server listens again once it has gone.
    struct stat info;
    if (!path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0)
    {
        if (!m_othersSocket)
        {
            m_othersSocket = true;
            KL_LOG_ERROR(pipeListenerLogPath,
                         QStringLiteral("The socket %1 is not this server's: the server listens again once it has gone.")
                             .arg(path));
        }
        return;
    }
    m_othersSocket = false;
    close();
    if (!path.isEmpty() && listen(path))
        m_socketFile = SocketFile();
}
