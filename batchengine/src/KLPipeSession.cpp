#include "KLPipeSession.h"

#include "KLLog.h"
#include "KLPipeSessionPrivate.h"
#include "KLPrivateFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sys/un.h>

#include <utility>

namespace
{
const char* const pipeOwnerLogPath = "src\\KLPipeSession";
// The short folder, found alike by every process of the user, that holds the
// sockets whose path in the temporary folder would be too long.
const char* const pipeShortBase = "/tmp";

// A socket address holds the path and its final zero byte.
bool FitsSocketAddress(const QString& folder, const QString& name)
{
    return QFile::encodeName(folder + QLatin1Char('/') + name).size() < int(sizeof(sockaddr_un::sun_path));
}

// The level of the short folder that stands for one temporary folder.
QString ShortFolderKey(const QString& temporaryFolder)
{
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(temporaryFolder), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(8).toHex());
}
} // namespace

KLPipeSession::KLPipeSession(const QString& pipeName, QObject* parent)
    : QThread(parent)
    , m_private(new KLPipeSessionPrivate)
{
    m_private->CreateClientSocket();
    WireReports(true);
    // The first attempt runs in the session thread like every later one, so
    // the socket is only ever touched there.
    Reconnect(pipeName);
}

KLPipeSession::KLPipeSession(QLocalSocket* socket, QObject* parent, bool reserved,
                             std::function<void()> threadStart)
    : QThread(parent)
    , m_private(new KLPipeSessionPrivate(reserved))
    , m_threadStart(std::move(threadStart))
{
    WireReports(false);
    m_private->AdoptSocket(socket);
    if (!StartThread() && m_private->IsConnected())
    {
        KL_LOG_ERROR(pipeOwnerLogPath, QStringLiteral("Connection refused: its thread cannot start."));
        m_private->Refuse();
    }
}

KLPipeSession::~KLPipeSession()
{
    QCoreApplication::removePostedEvents(m_private);
    if (m_private->thread() != QThread::currentThread())
        m_private->deleteLater();
    else
        delete m_private;
    m_private = nullptr;
    quit();
    wait();
}

bool KLPipeSession::StartThread()
{
    if (isRunning())
        return true;
    setStackSize(KLPipeSessionPrivate::ThreadStackSize());
    start(QThread::InheritPriority);
    // The thread counts as running from here on, unless it could not be made
    // (no room for its stack, too many threads): then it never will.
    if (!isRunning())
        return false;
    WireRequests();
    m_private->moveToThread(this);
    return true;
}

void KLPipeSession::WireReports(bool clientEnd)
{
    // A connection that has gone has nobody left to hear its waiting
    // messages' answers.
    connect(
        m_private, &KLPipeSessionPrivate::SessionDown, this,
        [this] {
            m_pacedMessages.clear();
            emit SessionDown();
        },
        Qt::QueuedConnection);
    connect(m_private, &KLPipeSessionPrivate::SessionConnected, this, &KLPipeSession::SessionConnected,
            Qt::QueuedConnection);
    // The hold keeps the frame's bytes counted until the message has been
    // handled here.
    connect(
        m_private, &KLPipeSessionPrivate::IncomingMessage, this,
        [this](QString message, QByteArray data, KLPipeFrameHold hold) {
            if (!m_paced)
            {
                emit IncomingMessage(message, data);
                return;
            }
            m_pacedMessages.enqueue({message, data, hold});
            if (m_pacedMessages.size() == 1)
                emit MessagesWaiting();
        },
        Qt::QueuedConnection);
    if (clientEnd)
        connect(m_private, &KLPipeSessionPrivate::MessageSent, this, &KLPipeSession::MessageSent, Qt::QueuedConnection);
}

// Made only once the session thread runs: without it, the private object
// stays in the owner's thread and must not be asked to do anything there.
void KLPipeSession::WireRequests()
{
    connect(this, &KLPipeSession::WriteMessage, m_private, &KLPipeSessionPrivate::Write, Qt::QueuedConnection);
    connect(this, &KLPipeSession::ReconnectToServer, m_private, &KLPipeSessionPrivate::Reconnect,
            Qt::QueuedConnection);
    connect(this, &KLPipeSession::RunUpdateReadTimer, m_private, &KLPipeSessionPrivate::OnRunTimer,
            Qt::QueuedConnection);
    connect(this, &KLPipeSession::RefuseRequested, m_private, &KLPipeSessionPrivate::Refuse, Qt::QueuedConnection);
    connect(this, &KLPipeSession::CloseRequested, m_private, &KLPipeSessionPrivate::Close, Qt::QueuedConnection);
}

void KLPipeSession::run()
{
    if (m_threadStart)
        m_threadStart();
    exec();
}

void KLPipeSession::Send(const QString& message, const QByteArray& data)
{
    emit WriteMessage(message, data);
}

void KLPipeSession::Reconnect(const QString& pipeName)
{
    ++m_attempt;
    if (StartThread())
        emit ReconnectToServer(pipeName, m_attempt);
    else
        QMetaObject::invokeMethod(this, &KLPipeSession::SessionDown, Qt::QueuedConnection);
}

void KLPipeSession::RunReadCycle()
{
    emit RunUpdateReadTimer();
}

bool KLPipeSession::IsConnected() const
{
    return m_private->IsConnected();
}

bool KLPipeSession::WasRefused() const
{
    return m_private->WasRefused();
}

void KLPipeSession::Refuse()
{
    // Without its thread, the session has refused its peer already.
    emit RefuseRequested();
}

void KLPipeSession::Close()
{
    emit CloseRequested();
}

void KLPipeSession::PaceMessages()
{
    m_paced = true;
}

bool KLPipeSession::HandleNextMessage()
{
    if (m_pacedMessages.isEmpty())
        return false;
    // The hold goes once the message has been handled.
    const PacedMessage next = m_pacedMessages.dequeue();
    emit IncomingMessage(next.message, next.data);
    return !m_pacedMessages.isEmpty();
}

bool KLPipeSession::IsReceiving() const
{
    return !m_pacedMessages.isEmpty() || m_private->IsReceiving();
}

qint64 KLPipeSession::PeerProcess(const QLocalSocket* socket)
{
    return KLPipeSessionPrivate::PeerProcess(socket);
}

qint64 KLPipeSession::PeerProcess() const
{
    return m_private->PeerProcess();
}

bool KLPipeSession::WaitForConnected(int msecs)
{
    // Without its thread, no attempt is ever made.
    return isRunning() && m_private->WaitForAttempt(m_attempt, msecs);
}

QString KLPipeSession::SocketPath(const QString& pipeName, QString* problem)
{
    const QString name = pipeName.mid(pipeName.lastIndexOf(QLatin1Char('\\')) + 1);
    const QString temporary = QDir::tempPath();
    QString folder;
    QString refusal;
    // What is wrong with the private folder: which one, what lies there and
    // whose it is.
    QString why;
    if (temporary.isEmpty() || FitsSocketAddress(KLPrivateFolder::Path(temporary), name))
    {
        folder = KLPrivateFolder::Prepare(temporary, QStringList(), &why);
        if (folder.isEmpty())
            refusal = tr("The folder of the pipes in %1 is not a private folder of this user: %2").arg(temporary, why);
    }
    else
    {
        const QString level = ShortFolderKey(KLPrivateFolder::Path(temporary));
        const QString shortBase = QString::fromLatin1(pipeShortBase);
        const QString shortFolder = KLPrivateFolder::Path(shortBase) + QLatin1Char('/') + level;
        if (!FitsSocketAddress(shortFolder, name))
            refusal = tr("The socket of the pipe %1 is too long a path for a socket address, in the temporary "
                         "folder %2 and in %3 as well.")
                          .arg(name, temporary, shortBase);
        else if ((folder = KLPrivateFolder::Prepare(shortBase, {level}, &why)).isEmpty())
            refusal = tr("The temporary folder %1 is too long a path for the sockets of the pipes, and their "
                         "folder %2 cannot be made or is not a private folder of this user: %3")
                          .arg(temporary, shortFolder, why);
    }
    if (problem)
        *problem = refusal;
    else if (folder.isEmpty())
        KL_LOG_ERROR(pipeOwnerLogPath, refusal);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}
