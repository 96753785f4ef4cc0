#include "KLTaskManager.h"

#include "KLBatchRoom.h"
#include "KLBatchServerLog.h"
#include "KLClientFaultLog.h"
#include "KLConnectionTurns.h"
#include "KLFileLock.h"
#include "KLLog.h"
#include "KLPipeListener.h"
#include "KLPipeSession.h"
#include "KLPoolTask.h"
#include "KLServerBatchSession.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <dirent.h>
#include <errno.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace
{
const char* const taskManagerLogPath = "src\\KLTaskManager";

QString TaskManagerPipePart(const QString& pipeName)
{
    return pipeName.mid(pipeName.lastIndexOf(QLatin1Char('\\')) + 1);
}

// A message's data block: the session id and the message's fields.
template <class... Fields>
QByteArray TaskManagerData(const QString& id, const Fields&... fields)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    (stream << id << ... << fields);
    return bytes;
}

// The descriptors that the process may still open; -1 when unknown (no
// "/proc", or no descriptor left to read it with). hidden tells whether the
// system does not show them, whatever is left.
int TaskManagerFreeDescriptors(bool& hidden)
{
    hidden = false;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur == RLIM_INFINITY)
        return INT_MAX;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
    {
        hidden = errno != EMFILE && errno != ENFILE;
        return -1;
    }
    // The folder's own descriptor is among those listed, as are "." and "..".
    qint64 open = -3;
    while (::readdir(folder))
        ++open;
    ::closedir(folder);
    return int(qMin<qint64>(qint64(limit.rlim_cur) - open, INT_MAX));
}

// The processors that the process may run on; the machine's when the system
// does not tell.
int TaskManagerProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
    return QThread::idealThreadCount();
}
} // namespace

KLTaskManager::KLTaskManager(const QString& pipeName, QObject* parent, int firstConnectionWait)
    : QObject(parent)
    , m_server(new KLPipeListener(this))
    , m_firstConnectionTimer(new QTimer(this))
    , m_watch(new QTimer(this))
    , m_pipeName(pipeName)
    , m_editorProcess(::getppid())
    , m_clientFaults(new KLClientFaultLog(this))
    , m_turns(new KLConnectionTurns(this))
    , m_othersPool(new QThreadPool(this))
    , m_batchRoom(QSharedPointer<KLBatchRoom>::create(MaxOthersBatchBytes, MaxConnectionBatchBytes))
    , m_heapTrim(new QTimer(this))
{
    m_othersPool->setMaxThreadCount(qMax(1, TaskManagerProcessors() - KeptEditorProcessors));
    // The heap keeps what others' batches, frames and work freed for reuse,
    // in every thread's arena, however long no other client comes back.
    m_heapTrim->setSingleShot(true);
    m_heapTrim->setInterval(HeapTrimWait);
    connect(m_heapTrim, &QTimer::timeout, this, [] { malloc_trim(0); });
    // A server that its editor never reaches is of no use to anyone.
    m_firstConnectionTimer->setSingleShot(true);
    m_firstConnectionTimer->setInterval(firstConnectionWait);
    connect(m_firstConnectionTimer, &QTimer::timeout, this, [this] {
        // Others' runs in work are not cut off: the server ends once they
        // have ended, unless its editor comes meanwhile.
        if (RunsInWork())
        {
            m_editorOverdue = true;
            KL_LOG_ERROR(taskManagerLogPath,
                         QStringLiteral("No connection within %1 ms; the server ends once the runs in work have "
                                        "ended.")
                             .arg(m_firstConnectionTimer->interval()));
            return;
        }
        KL_LOG_ERROR(taskManagerLogPath, QStringLiteral("No connection within %1 ms; the server ends.")
                                             .arg(m_firstConnectionTimer->interval()));
        QCoreApplication::quit();
    });
    m_firstConnectionTimer->start();
    connect(m_server, &QLocalServer::newConnection, this, &KLTaskManager::OnNewConnection);
    // The name becomes a socket in the user's private folder; a name that
    // would lead elsewhere is refused.
    m_socketPath = IsValidPipeName(pipeName) ? KLPipeSession::SocketPath(pipeName) : QString();
    // Sockets of servers that were killed go; a live server's stay, and so
    // does its name.
    if (!m_socketPath.isEmpty())
        KLFileLock::ReclaimUnlocked(QFileInfo(m_socketPath).path(), QStringLiteral("*"), KLFileLock::Socket);
    // Only the holder of the name's lock listens: a second server would take
    // the name whenever the live one's socket is gone, and each would then
    // listen again over the other's socket.
    // A lock file that is no regular file of ours is named as what it is.
    QString lockProblem;
    const bool named = TakeName(&lockProblem);
    if (!named || !m_server->isListening())
        KL_LOG_ERROR(taskManagerLogPath,
                     QStringLiteral("Error to listen pipe: %1%2")
                         .arg(m_server->serverName().isEmpty() ? pipeName : m_server->serverName(),
                              named                   ? QString()
                                  : lockProblem.isEmpty() ? QStringLiteral(" (another server of this name runs)")
                                                          : QStringLiteral(": ") + lockProblem));
    m_watch->setInterval(WatchInterval);
    connect(m_watch, &QTimer::timeout, this, &KLTaskManager::Watch);
    m_watch->start();
}

KLTaskManager::~KLTaskManager()
{
    for (KLServerBatchSession* session : qAsConst(m_ids).keys())
        session->Cancel();
    for (KLServerBatchSession* session : m_ids.keys())
        session->WaitForTasks();
    QThreadPool::globalInstance()->waitForDone();
    m_othersPool->waitForDone();
    qDeleteAll(m_connections);
    m_connections.clear();
    qDeleteAll(m_lostConnections);
    m_lostConnections.clear();
    // The socket goes before its lock.
    m_server->close();
}

bool KLTaskManager::IsValidPipeName(const QString& pipeName)
{
    const QString part = TaskManagerPipePart(pipeName);
    return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..")
        && !part.contains(QLatin1Char('/'));
}

bool KLTaskManager::IsListening() const
{
    return m_server->isListening();
}

bool KLTaskManager::TakeName(QString* problem)
{
    if (m_socketPath.isEmpty())
        return true;
    m_socketLock = KLFileLock::Take(m_socketPath, problem);
    if (!m_socketLock)
        return false;
    QLocalServer::removeServer(m_socketPath);
    if (m_server->listen(m_socketPath))
        m_server->KeepListening(m_pipeName);
    return true;
}

void KLTaskManager::Watch()
{
    // Its children go to another process when the editor ends, however it
    // ends.
    if (qint64(::getppid()) != m_editorProcess)
    {
        EndWithoutEditor();
        return;
    }
    if (m_editorOverdue && !RunsInWork())
    {
        KL_LOG_ERROR(taskManagerLogPath,
                     QStringLiteral("The runs in work have ended and the editor has not connected; the server ends."));
        m_editorOverdue = false;
        QCoreApplication::quit();
        return;
    }
    // The server that held the name may have ended: its editor was started
    // again while it ran.
    if (m_socketLock || m_socketPath.isEmpty() || !TakeName())
        return;
    KL_LOG_ERROR(taskManagerLogPath, m_server->isListening()
                                         ? QStringLiteral("The server that held the pipe name has ended: the pipe %1 "
                                                          "is listened on.")
                                               .arg(m_server->serverName())
                                         : QStringLiteral("Error to listen pipe: %1").arg(m_pipeName));
}

void KLTaskManager::EndWithoutEditor()
{
    m_watch->stop();
    m_ending = true;
    KL_LOG_ERROR(taskManagerLogPath,
                 QStringLiteral("The editor that started the server (process %1) has ended; the server ends.")
                     .arg(m_editorProcess));
    // The name goes first, so that the editor started next gets a server of
    // its own at once, however long the files in work take to stop.
    m_server->StopListening();
    m_socketLock.reset();
    const QString told = tr("The batch server has ended, as the editor that started it has ended.");
    for (KLServerBatchSession* session : m_ids.keys())
    {
        KLPipeSession* connection = m_sessionConnections.value(session);
        const QString id = m_ids.value(session);
        ReleaseSession(session);
        if (m_connections.contains(connection))
            TellCancelled(connection, id, told);
    }
    if (m_connections.isEmpty())
    {
        QCoreApplication::quit();
        return;
    }
    for (KLPipeSession* connection : qAsConst(m_connections))
        connection->Close();
    QTimer::singleShot(ClosingWait, this, [] { QCoreApplication::quit(); });
}

bool KLTaskManager::RunsInWork() const
{
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it)
    {
        const int state = it.key()->GetState();
        if (state != KLServerBatchSession::New && state != KLServerBatchSession::Ended)
            return true;
    }
    return false;
}

bool KLTaskManager::IsEditor(qint64 process) const
{
    // Once the editor has gone, another process may come to bear its id.
    return process == m_editorProcess && qint64(::getppid()) == m_editorProcess;
}

int KLTaskManager::ConnectionsOf(qint64 process) const
{
    return int(std::count(m_peerProcesses.cbegin(), m_peerProcesses.cend(), process));
}

QString KLTaskManager::ConnectionRefusal(qint64 process) const
{
    // Lost connections keep their threads until their sessions have gone.
    const int served = m_connections.size() + m_lostConnections.size();
    const bool editorRuns = IsEditor(m_editorProcess);
    const int editorKept = editorRuns ? qMin(ConnectionsOf(m_editorProcess), KeptEditorConnections) : 0;
    int keptDescriptors = KeptDescriptors;
    const bool keptRoom = IsEditor(process) && editorKept < KeptEditorConnections;
    if (!keptRoom)
    {
        if (served - editorKept >= MaxConnections)
            return QStringLiteral("Connections refused: %1 connections are served already.").arg(served);
        const int held = ConnectionsOf(process) - (IsEditor(process) ? editorKept : 0);
        if (held >= MaxConnectionsPerProcess)
            return QStringLiteral("Connections refused: process %1 holds %2 connections already.")
                .arg(process)
                .arg(held);
        // The descriptors of the editor's kept connections stay free too.
        if (editorRuns)
            keptDescriptors += (KeptEditorConnections - editorKept) * ConnectionDescriptors;
    }
    // Besides its socket, a connection's thread takes a descriptor for the
    // wake-ups of its event loop, and cannot do without it: a thread that
    // finds none ends the process. Descriptors that cannot be counted may be
    // all gone. Where the system does not show them (no readable "/proc", as
    // in some sandboxes), they are never known: the editor's kept room admits
    // it all the same, or no batch could run there.
    bool hidden = false;
    const int free = TaskManagerFreeDescriptors(hidden);
    if (free < 0 && !(hidden && keptRoom))
        return QStringLiteral("Connections refused: the descriptors left to the server cannot be counted.");
    if (free >= 0 && free <= keptDescriptors)
        return QStringLiteral("Connections refused: %1 descriptors are left to the server.").arg(free);
    return QString();
}

void KLTaskManager::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection())
    {
        const qint64 process = KLPipeSession::PeerProcess(socket);
        const QString refusal = ConnectionRefusal(process);
        if (!refusal.isEmpty())
        {
            if (!m_refusingConnections)
                KL_LOG_CLIENT(taskManagerLogPath, refusal);
            m_refusingConnections = true;
            socket->abort();
            delete socket;
            continue;
        }
        m_refusingConnections = false;
        // The editor's frames never wait for others', and others'
        // connections read and write their frames below the editor's work,
        // as their sessions' work runs.
        const bool editor = IsEditor(process);
        KLPipeSession* connection = editor ? new KLPipeSession(socket, this, true)
                                           : new KLPipeSession(socket, this, false, KLYieldThread);
        connect(connection, &KLPipeSession::SessionDown, this, [this, connection] { OnSessionDown(connection); });
        connect(connection, &KLPipeSession::IncomingMessage, this,
                [this, connection](QString message, QByteArray data) { OnSessionMessage(connection, message, data); });
        connection->RunReadCycle();
        m_connections.append(connection);
        m_peerProcesses.insert(connection, process);
        if (!editor)
        {
            // The editor's messages are handled as they come; others' take
            // turns.
            m_turns->Add(connection);
            connect(connection, &QObject::destroyed, m_heapTrim, QOverload<>::of(&QTimer::start));
            m_idleConnections.insert(connection);
            QTimer::singleShot(IdleConnectionWait, connection, [this, connection] { CloseIfIdle(connection); });
        }
        else
        {
            m_firstConnectionTimer->stop();
            m_editorOverdue = false;
        }
    }
}

void KLTaskManager::CloseIfIdle(KLPipeSession* connection)
{
    if (!m_idleConnections.contains(connection) || !m_connections.contains(connection))
        return;
    // A session start may be waiting in the server for room or for its
    // turn: the wait is the server's, not the client's. A frame that the
    // client trickles is its own.
    if (connection->IsReceiving())
    {
        QTimer::singleShot(BusyConnectionRecheck, connection, [this, connection] { CloseIfIdle(connection); });
        return;
    }
    m_idleConnections.remove(connection);
    KL_LOG_CLIENT(taskManagerLogPath,
                  QStringLiteral("Connection closed: it started no session within %1 ms.").arg(IdleConnectionWait));
    connection->Refuse();
}

void KLTaskManager::OnSessionDown(KLPipeSession* connection)
{
    if (!m_connections.contains(connection))
        return;
    m_connections.removeAll(connection);
    m_idleConnections.remove(connection);
    m_turns->Remove(connection);
    m_clientFaults->Forget(connection);
    // The sessions of a lost connection stop and go, a few at a time: a
    // thousand of them at once would keep every other connection waiting.
    // The connection stays until they have gone, so that nothing they report
    // meanwhile reaches a later connection.
    m_lostConnections.append(connection);
    if (m_lostConnections.size() == 1)
        QMetaObject::invokeMethod(this, &KLTaskManager::ReleaseLostSessions, Qt::QueuedConnection);
    // Only the editor's close message or its end ends the server: others
    // that connect and go, however often, and the editor's own connection
    // lost for a while (it connects again) leave it to serve the editor.
    if (m_ending && m_connections.isEmpty())
        QCoreApplication::quit();
}

void KLTaskManager::ReleaseLostSessions()
{
    int turn = ReleasedSessionsPerTurn;
    while (!m_lostConnections.isEmpty() && turn > 0)
    {
        KLPipeSession* connection = m_lostConnections.first();
        const QSet<KLServerBatchSession*> open = m_openSessions.value(connection);
        for (auto it = open.cbegin(); it != open.cend() && turn > 0; ++it, --turn)
            ReleaseSession(*it);
        if (m_openSessions.value(connection).isEmpty())
        {
            m_openSessions.remove(connection);
            m_peerProcesses.remove(connection);
            m_lostConnections.removeFirst();
            connection->deleteLater();
        }
    }
    if (!m_lostConnections.isEmpty())
        QMetaObject::invokeMethod(this, &KLTaskManager::ReleaseLostSessions, Qt::QueuedConnection);
}

void KLTaskManager::ReleaseSession(KLServerBatchSession* session)
{
    m_sessions.remove(m_ids.take(session));
    if (KLPipeSession* connection = m_sessionConnections.take(session))
        m_openSessions[connection].remove(session);
    disconnect(session, nullptr, this, nullptr);
    session->Release();
}

template <class... Args>
void KLTaskManager::Forward(KLServerBatchSession* session, void (KLServerBatchSession::*signal)(Args...),
                            void (KLTaskManager::*handler)(KLServerBatchSession*, Args...))
{
    connect(session, signal, this, [this, session, handler](Args... args) { (this->*handler)(session, args...); });
}

void KLTaskManager::StartSession(KLPipeSession* connection, const QString& id)
{
    const QString shownId = KLClientFaultLog::ClientText(id);
    if (m_sessions.contains(id))
    {
        RefuseSession(connection, id, QStringLiteral("Session already created: %1").arg(shownId),
                      tr("A session of this id is open already; this one was not started."));
        return;
    }
    const QString tooMany = tr("The batch server runs too many sessions; this one was not started.");
    QSet<KLServerBatchSession*>& open = m_openSessions[connection];
    if (open.size() >= MaxSessionsPerConnection)
    {
        RefuseSession(connection, id,
                      QStringLiteral("Session %1 refused: its connection holds %2 open sessions already.")
                          .arg(shownId, QString::number(open.size())),
                      tooMany);
        return;
    }
    if (m_ids.size() >= MaxOpenSessions && open.size() >= KeptSessionsPerConnection)
    {
        RefuseSession(connection, id,
                      QStringLiteral("Session %1 refused: the server holds %2 open sessions already.")
                          .arg(shownId, QString::number(m_ids.size())),
                      tooMany);
        return;
    }
    // The editor's work goes ahead of the helpers that others' work queues in
    // the global pool, and its batches take no room; others' work gives way
    // to it for the processors.
    const bool editor = IsEditor(m_peerProcesses.value(connection));
    KLServerBatchSession* session =
        editor ? new KLServerBatchSession(this, nullptr, KLServerBatchSession::Standing::Ahead)
               : new KLServerBatchSession(this, m_othersPool, KLServerBatchSession::Standing::Yielding, m_batchRoom,
                                          connection);
    if (!editor)
        connect(session, &QObject::destroyed, m_heapTrim, QOverload<>::of(&QTimer::start));
    open.insert(session);
    Forward(session, &KLServerBatchSession::Respond, &KLTaskManager::OnSessionRespond);
    Forward(session, QOverload<int>::of(&KLServerBatchSession::Progress), &KLTaskManager::OnSessionProgress);
    Forward(session, &KLServerBatchSession::FileInProgress, &KLTaskManager::OnSessionFileInProgress);
    Forward(session, QOverload<QString, QString>::of(&KLServerBatchSession::Progress),
            &KLTaskManager::OnSessionProgress);
    Forward(session, &KLServerBatchSession::LogMessage, &KLTaskManager::OnSessionLog);
    Forward(session, &KLServerBatchSession::ProgressError, &KLTaskManager::OnSessionError);
    Forward(session, &KLServerBatchSession::ProgressRangeChanged, &KLTaskManager::OnSessionProgressRange);
    Forward(session, &KLServerBatchSession::RunRefused, &KLTaskManager::OnSessionRunRefused);
    m_sessions.insert(id, session);
    m_ids.insert(session, id);
    m_sessionConnections.insert(session, connection);
    m_idleConnections.remove(connection);
    KL_LOG_CLIENT(taskManagerLogPath, QStringLiteral("Start session: %1").arg(shownId));
}

void KLTaskManager::RefuseSession(KLPipeSession* connection, const QString& id, const QString& reason,
                                  const QString& answer)
{
    KL_LOG_CLIENT_FAULT(*m_clientFaults, connection, taskManagerLogPath, reason);
    TellCancelled(connection, id, answer);
}

void KLTaskManager::TellCancelled(KLPipeSession* connection, const QString& id, const QString& answer)
{
    connection->Send(KLBatchMessage::Name(KLBatchMessage::SessionLog), TaskManagerData(id, answer));
    connection->Send(KLBatchMessage::Name(KLBatchMessage::SessionCancelled), TaskManagerData(id));
}

void KLTaskManager::OnSessionMessage(KLPipeSession* connection, QString message, QByteArray data)
{
    if (m_ending)
        return;
    // Whatever the message leads to logs lines of its client.
    const KLBatchServerLog::CauseScope cause(IsEditor(m_peerProcesses.value(connection))
                                                 ? KLBatchServerLog::Cause::Editor
                                                 : KLBatchServerLog::Cause::Client);
    QDataStream stream(data);
    const KLBatchMessage::Message number = KLBatchMessage::FromName(message);
    switch (number)
    {
    case KLBatchMessage::StartSession:
    {
        QString id;
        stream >> id;
        StartSession(connection, id);
        break;
    }
    case KLBatchMessage::EndSession:
    case KLBatchMessage::PauseSession:
    case KLBatchMessage::ResumeSession:
    case KLBatchMessage::CancelSession:
    case KLBatchMessage::ProcessSession:
    case KLBatchMessage::InputQuestion:
    case KLBatchMessage::OutputQuestion:
    case KLBatchMessage::ProcessingQuestion:
    case KLBatchMessage::NamingQuestion:
    case KLBatchMessage::WriteToFormatQuestion:
    {
        QString id;
        stream >> id;
        KLServerBatchSession* session = m_sessions.value(id);
        if (!session)
        {
            // Ending a session that is not there does nothing.
            if (number != KLBatchMessage::EndSession)
                KL_LOG_CLIENT_FAULT(
                    *m_clientFaults, connection, taskManagerLogPath,
                    QStringLiteral("Error to process message %1 for the session %2:. Session does not exist.")
                        .arg(KLClientFaultLog::ClientText(message), KLClientFaultLog::ClientText(id)));
            return;
        }
        // Only the client that started a session commands it; an id known or
        // guessed on another connection reaches nothing.
        if (m_sessionConnections.value(session) != connection)
        {
            RefuseSession(connection, id,
                          QStringLiteral("Message %1 for the session %2 refused: the session belongs to another "
                                         "connection.")
                              .arg(KLClientFaultLog::ClientText(message), KLClientFaultLog::ClientText(id)),
                          tr("This session belongs to another connection of the batch server; the message was "
                             "refused."));
            return;
        }
        if (number == KLBatchMessage::EndSession)
            ReleaseSession(session);
        else
            session->HandleMessage(number, data);
        break;
    }
    case KLBatchMessage::CloseServer:
        // Ending the server ends every batch in it, the editor's too.
        if (!IsEditor(m_peerProcesses.value(connection)))
        {
            KL_LOG_CLIENT_FAULT(*m_clientFaults, connection, taskManagerLogPath,
                                QStringLiteral("Close message refused: process %1 is not the editor that started the "
                                               "server.")
                                    .arg(m_peerProcesses.value(connection)));
            break;
        }
        KL_LOG_ERROR(taskManagerLogPath, QStringLiteral("Close batch message."));
        QCoreApplication::quit();
        break;
    default:
        break;
    }
}

void KLTaskManager::Send(KLServerBatchSession* session, KLBatchMessage::Message message, const QByteArray& bytes)
{
    KLPipeSession* connection = m_sessionConnections.value(session);
    if (connection && m_connections.contains(connection))
        connection->Send(KLBatchMessage::Name(message), bytes);
}

template <class... Fields>
void KLTaskManager::SendFor(KLServerBatchSession* session, KLBatchMessage::Message message, const Fields&... fields)
{
    const QString id = m_ids.value(session);
    if (!id.isEmpty())
        Send(session, message, TaskManagerData(id, fields...));
}

void KLTaskManager::OnSessionRespond(KLServerBatchSession* session, KLBatchMessage::Message msg, QByteArray data)
{
    // An ended run of another client has let go of its batch.
    if ((msg == KLBatchMessage::SessionFinished || msg == KLBatchMessage::SessionCancelled)
        && !IsEditor(m_peerProcesses.value(m_sessionConnections.value(session))))
        m_heapTrim->start();
    const QString id = m_ids.value(session);
    if (!id.isEmpty())
        Send(session, msg, TaskManagerData(id) + data);
}

void KLTaskManager::OnSessionProgress(KLServerBatchSession* session, int done)
{
    SendFor(session, KLBatchMessage::SessionProgress, qint32(done));
}

void KLTaskManager::OnSessionFileInProgress(KLServerBatchSession* session, QString inputFileName, QString inputUID)
{
    SendFor(session, KLBatchMessage::SessionFileInProgress, inputFileName, inputUID);
}

void KLTaskManager::OnSessionProgress(KLServerBatchSession* session, QString inputFileName, QString outputFileName)
{
    SendFor(session, KLBatchMessage::SessionFileProcessed, inputFileName, outputFileName);
}

void KLTaskManager::OnSessionLog(KLServerBatchSession* session, QString message)
{
    SendFor(session, KLBatchMessage::SessionLog, message);
}

void KLTaskManager::OnSessionError(KLServerBatchSession* session, QString inputFile, QString outputFile, int action,
                                   int errorCode)
{
    SendFor(session, KLBatchMessage::SessionError, inputFile, outputFile, qint32(action), qint32(errorCode));
}

void KLTaskManager::OnSessionRunRefused(KLServerBatchSession* session, QString reason)
{
    KLPipeSession* connection = m_sessionConnections.value(session);
    const KLBatchServerLog::CauseScope cause(IsEditor(m_peerProcesses.value(connection))
                                                 ? KLBatchServerLog::Cause::Editor
                                                 : KLBatchServerLog::Cause::Client);
    KL_LOG_CLIENT_FAULT(*m_clientFaults, connection, taskManagerLogPath,
                        QStringLiteral("Run of the session %1 refused: %2")
                            .arg(KLClientFaultLog::ClientText(m_ids.value(session)), reason));
}

void KLTaskManager::OnSessionProgressRange(KLServerBatchSession* session, int minimum, int maximum)
{
    SendFor(session, KLBatchMessage::SessionProgressRange, qint32(minimum), qint32(maximum));
}
