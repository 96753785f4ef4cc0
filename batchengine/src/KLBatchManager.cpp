/*
 * Runs the batch server as a child process, talks to it over a named pipe and replaces it when it
 * ends. StartServer creates the process and the pipe session; Connect succeeds once the pipe's
 * other end is that very process, then sends what SendToServer has queued. A lost pipe is retried
 * by a timer, while a lost process goes through ServerLost, which drops both objects and schedules
 * a new start. InitInstance has to come before Instance, and ReleaseInstance closes the server.
 * The exception policies are kept in an INI file between runs.
 */
#include "KLBatchManager.h"

#include "KLBatchManagerPrivate.h"
#include "KLLog.h"
#include "KLPipeSession.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QTimerEvent>

namespace
{
const char* const managerLogPath = "src\\KLBatchManager";
// Intervals and waits here are in milliseconds. The log texts that speak of 10 seconds are fixed
// and do not follow a changed interval.
const int managerDefaultReconnectInterval = 10000;
const int managerCloseWait = 30000;
const int managerMaxRestartDelay = 60000;
const qint64 managerLongestOutputLine = 4096;
// How long closing waits for an answer on the pipe from another server.
const int managerProbeWait = 1000;

// Held outside the manager because its constructor already starts a server: a program set after
// InitInstance takes effect only from the next start.
QString managerTestProgram;
int managerReconnectInterval = managerDefaultReconnectInterval;

QString ManagerServerProgram()
{
    if (!managerTestProgram.isEmpty())
        return managerTestProgram;
    // Beside the editor's executable only: no search along PATH.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/VarnexBatch");
}

// A policy's position here is also its index in the defaults, the maxima, the manager's policies
// array and the accessors at the end. Adding one means extending them all and the loops that run
// to 5.
const char* const managerPolicyKeys[5] = {"InputPolicy", "OutputPolicy", "ProcessingPolicy", "NamingPolicy",
                                          "WriteToFormatPolicy"};
const int managerPolicyDefaults[5] = {2, 2, 2, 3, 2};
const int managerPolicyMaxima[5] = {2, 2, 2, 3, 2};
} // namespace

KLBatchManager* KLBatchManagerPrivate::instance = nullptr;

// The single-shot timer starts one server per timeout; each further attempt has to be armed by
// ScheduleRestart.
KLBatchManagerPrivate::KLBatchManagerPrivate(KLBatchManager* manager, const QString& folder)
    : q(manager)
    , dataFolder(folder)
{
    restartTimer.setSingleShot(true);
    QObject::connect(&restartTimer, &QTimer::timeout, manager, [this]() { StartServer(); });
}

QString KLBatchManagerPrivate::PipeName()
{
    return QStringLiteral("\\\\.\\pipe\\VarnexBatch");
}

QString KLBatchManagerPrivate::PolicyFilePath() const
{
    return dataFolder + QDir::separator() + QStringLiteral("BatchExceptionPolicy.ini");
}

// A missing key, a text that is not a number and a number out of range all end as the default:
// InputPolicy=7 reads as 2, while NamingPolicy=3 is accepted. The values go through the setters,
// so those that differ from the current ones emit their change signals.
void KLBatchManagerPrivate::LoadPolicies()
{
    QSettings settings(PolicyFilePath(), QSettings::IniFormat);
    int values[5];
    for (int i = 0; i < 5; ++i)
    {
        bool ok = false;
        const int value = settings.value(QLatin1String(managerPolicyKeys[i]), managerPolicyDefaults[i]).toInt(&ok);
        // A value outside its enumeration reads as the default.
        values[i] = ok && value >= 0 && value <= managerPolicyMaxima[i] ? value : managerPolicyDefaults[i];
    }
    q->SetInputPolicy(KLBatchManager::InputPolicy(values[0]));
    q->SetOutputPolicy(KLBatchManager::OutputPolicy(values[1]));
    q->SetProcessingPolicy(KLBatchManager::ProcessingPolicy(values[2]));
    q->SetNamingPolicy(KLBatchManager::NamingPolicy(values[3]));
    q->SetWriteToFormatPolicy(KLBatchManager::WriteToFormatPolicy(values[4]));
}

// The folder may not exist yet, so it is created first. sync() writes at once, so that status()
// can report a failure here rather than leave it unnoticed.
void KLBatchManagerPrivate::SavePolicies() const
{
    QDir().mkpath(dataFolder);
    QSettings settings(PolicyFilePath(), QSettings::IniFormat);
    for (int i = 0; i < 5; ++i)
        settings.setValue(QLatin1String(managerPolicyKeys[i]), policies[i]);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        KL_LOG_ERROR(managerLogPath, QStringLiteral("Cannot write %1.").arg(PolicyFilePath()));
}

// Launches a server and opens the pipe session to it. Only one process may exist at a time;
// ServerLost clears the pointer before another start.
void KLBatchManagerPrivate::StartServer()
{
    if (process)
    {
        KL_LOG_ERROR(managerLogPath, QStringLiteral("Batch server already exists."));
        return;
    }
    const QStringList arguments = {PipeName()};
    process = new QProcess(q);
    QObject::connect(process, &QProcess::errorOccurred, q, &KLBatchManager::OnServerError);
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), q,
                     &KLBatchManager::OnServerFinished);
    // Asks whichever server still answers on the pipe to close before a new one is started on the
    // same name.
    KLBatchManager::KillExistingBatchProcess(true);
    serverConnected = false;
    serverListened = false;
    // From here SendToServer queues messages, until Connect delivers them or the wait is given up.
    keepsWaiting = true;
    // The server writes its lines into its log; its standard output tells
    // when it listens, and whatever else it writes there is read and dropped,
    // so that nothing piles up unread in the editor.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setReadChannel(QProcess::StandardOutput);
    QObject::connect(process, &QProcess::readyReadStandardOutput, q, [this] { ReadServerOutput(); });
    process->start(ManagerServerProgram(), arguments, QIODevice::ReadWrite);
    // A failed start can be reported from within start() itself. ServerLost has then already
    // cleared the process and scheduled a retry, so no pipe session may be made for it.
    if (!process)
        return;
    pipe = new KLPipeSession(PipeName(), q);
    QObject::connect(pipe, &KLPipeSession::IncomingMessage, q, &KLBatchManager::OnIncomingMessage);
    QObject::connect(pipe, &KLPipeSession::SessionDown, q, &KLBatchManager::OnPipeDown);
    // A server that was just started is rarely ready yet. The timer backs up the listening cue
    // that ReadServerOutput waits for.
    if (!IsServed())
    {
        KL_LOG_ERROR(managerLogPath, QStringLiteral("Client session failed. Attemp to reconnect after 10 seconds."));
        StartReconnectTimer();
    }
}

// Reads the server's complete lines and connects as soon as one of them is the listening cue. If
// connecting fails, the reconnect timer is left running.
void KLBatchManagerPrivate::ReadServerOutput()
{
    if (!process)
        return;
    bool listening = false;
    while (process && process->canReadLine())
        listening = process->readLine() == KLBatchMessage::ServerListening || listening;
    // A line that long is not the server's cue.
    if (process && process->bytesAvailable() > managerLongestOutputLine)
        process->readAll();
    serverListened = serverListened || listening;
    if (listening && pipe && !IsServed() && Connect())
        StopReconnectTimer();
}

// True while a running server can still be reached for the first time. It may block for up to 30
// seconds if the process is still starting.
bool KLBatchManagerPrivate::AwaitsConnection()
{
    if (!process || serverConnected)
        return false;
    // A start that fails lets the process go while it is waited for.
    if (process->state() == QProcess::Starting)
        process->waitForStarted(managerCloseWait);
    return process && process->state() == QProcess::Running && pipe && q->PipeProblem().isEmpty();
}

// Blocks until the queued messages have gone out, which happens inside Connect, called through
// ReadServerOutput.
void KLBatchManagerPrivate::AwaitListening()
{
    QElapsedTimer waited;
    waited.start();
    while (!waitingMessages.isEmpty() && process && process->state() == QProcess::Running && !IsServed())
    {
        // All reads share one limit of 30 seconds: after 12 seconds, the next wait gets at most
        // 18.
        const qint64 left = managerCloseWait - waited.elapsed();
        if (left <= 0 || !process->waitForReadyRead(int(left)))
            return;
        ReadServerOutput();
    }
}

// Opens a separate session and compares the process at its other end with the own server. With no
// messages waiting the answer is false at once, as is the result when nobody answers within a
// second.
bool KLBatchManagerPrivate::OthersHoldThePipe() const
{
    if (waitingMessages.isEmpty() || !process || IsServed())
        return false;
    KLPipeSession probe(PipeName(), nullptr);
    return probe.WaitForConnected(managerProbeWait) && probe.PeerProcess() != process->processId();
}

// Gives up on the queue. Clearing keepsWaiting as well stops SendToServer from filling it again.
void KLBatchManagerPrivate::AbortWaitingSessions()
{
    if (!waitingMessages.isEmpty())
        AbortSessions(KLBatchManager::tr("The batch was not run: the editor was closed before the batch server "
                                         "took it."));
    waitingMessages.clear();
    keepsWaiting = false;
}

// Returns true only when the pipe leads to the server started here. It can block for two waits of
// 10 seconds, one for the attempt under way and one for a fresh one.
bool KLBatchManagerPrivate::Connect()
{
    // An attempt still under way is heard out first: a new one would drop the
    // connection it may be making.
    if (!pipe->WaitForConnected(10000) || !IsServed())
    {
        if (pipe->IsConnected())
            KL_LOG_ERROR(managerLogPath,
                         QStringLiteral("Client session reached a batch server that this editor did not start "
                                        "(process %1).")
                             .arg(pipe->PeerProcess()));
        pipe->Reconnect(PipeName());
        if (!pipe->WaitForConnected(10000) || !IsServed())
        {
            KL_LOG_ERROR(managerLogPath, QStringLiteral("Client session failed. Attemp to reconnect after 10 seconds."));
            return false;
        }
    }
    KL_LOG_ERROR(managerLogPath, QStringLiteral("Client session connected."));
    // The server stays for its editor when the connection is lost, but lets
    // the lost connection's sessions go: connected again, their owners are
    // told.
    if (serverConnected)
        AbortSessions(KLBatchManager::tr("The connection to the batch server was lost."));
    serverConnected = true;
    keepsWaiting = false;
    // The queue is copied and emptied before anything is sent, so nothing that runs during Send
    // can find the same messages in it. They go out in the order they were queued.
    const QList<QPair<KLBatchMessage::Message, QByteArray>> waiting = waitingMessages;
    waitingMessages.clear();
    for (const QPair<KLBatchMessage::Message, QByteArray>& message : waiting)
        pipe->Send(KLBatchMessage::Name(message.first), message.second);
    return true;
}

// Being connected is not enough: another editor's server can answer on the same pipe name, so the
// process at the other end must match too.
bool KLBatchManagerPrivate::IsServed() const
{
    return pipe && process && pipe->IsConnected() && pipe->PeerProcess() == process->processId();
}

void KLBatchManagerPrivate::StartReconnectTimer()
{
    // The old timer is stopped first; otherwise its id would be overwritten and it could no longer
    // be stopped.
    StopReconnectTimer();
    reconnectTimerId = q->startTimer(managerReconnectInterval, Qt::CoarseTimer);
}

void KLBatchManagerPrivate::StopReconnectTimer()
{
    if (reconnectTimerId != -1)
        q->killTimer(reconnectTimerId);
    reconnectTimerId = -1;
}

void KLBatchManagerPrivate::AbortSessions(const QString& log)
{
    // A session's owner may delete it while it handles these signals.
    QList<QPointer<KLBatchManager::KLBatchSession>> live;
    for (KLBatchManager::KLBatchSession* session : qAsConst(sessions))
        live.append(session);
    // The pointer is tested twice because SessionLog may already have led to the session's
    // deletion. Walking the copy also allows the sessions list to change meanwhile.
    for (const QPointer<KLBatchManager::KLBatchSession>& session : qAsConst(live))
    {
        if (session)
            session->SessionLog(log);
        if (session)
            session->SessionAborted();
    }
}

// Cleans up after a server and arranges the next. Queued messages outlive it only if it ended
// normally, had listened and was never connected; after a crash or an established connection the
// sessions are aborted and the queue is emptied.
void KLBatchManagerPrivate::ServerLost(bool ended)
{
    if (!ended || !serverListened || serverConnected)
    {
        AbortSessions(KLBatchManager::tr("Abnormal process termination."));
        waitingMessages.clear();
        keepsWaiting = false;
    }
    else if (!waitingMessages.isEmpty())
        KL_LOG_ERROR(managerLogPath, QStringLiteral("The batch server ended before this editor reached it; what "
                                                    "waited for it goes to the next one."));
    if (process)
    {
        // A crash raises both errorOccurred and finished; disconnecting makes sure that the second
        // does not get here again. Deletion is deferred because this usually runs inside one of
        // the process's own signals.
        QObject::disconnect(process, nullptr, q, nullptr);
        process->deleteLater();
        process = nullptr;
    }
    if (pipe)
    {
        QObject::disconnect(pipe, nullptr, q, nullptr);
        pipe->deleteLater();
        pipe = nullptr;
    }
    StopReconnectTimer();
    ScheduleRestart();
}

void KLBatchManagerPrivate::ScheduleRestart()
{
    // A server that had connected is replaced at once; one that never did is
    // retried later and later, so a missing program does not spin.
    int delay = 0;
    if (serverConnected)
        restartDelay = 1000;
    else
    {
        // Starting from 1000, repeated failures wait 1000, 2000, 4000 and so on to 32000, then
        // 60000 each time. A server that had connected sets the delay back to 1000.
        delay = restartDelay;
        restartDelay = qMin(restartDelay * 2, managerMaxRestartDelay);
    }
    restartTimer.start(delay);
}

// Sends at once when the own server is connected and queues while its first connection is pending.
// Otherwise, as after a connection was lost, the message is dropped.
void KLBatchManagerPrivate::SendToServer(KLBatchMessage::Message message, const QByteArray& data)
{
    if (IsServed())
        pipe->Send(KLBatchMessage::Name(message), data);
    else if (keepsWaiting)
        waitingMessages.append(qMakePair(message, data));
}

// A second call does nothing, even with another folder, until ReleaseInstance has run.
void KLBatchManager::InitInstance(const QString& userDataFolder)
{
    if (KLBatchManagerPrivate::instance)
        return;
    // The constructor publishes the instance once the first server is started.
    new KLBatchManager(userDataFolder);
}

KLBatchManager* KLBatchManager::Instance()
{
    return KLBatchManagerPrivate::instance;
}

void KLBatchManager::ReleaseInstance()
{
    delete KLBatchManagerPrivate::instance;
    KLBatchManagerPrivate::instance = nullptr;
}

// An empty program restores the normal server and the default interval; the given interval is then
// ignored.
void KLBatchManager::SetServerProgramForTesting(const QString& program, int reconnectInterval)
{
    managerTestProgram = program;
    managerReconnectInterval = program.isEmpty() ? managerDefaultReconnectInterval : reconnectInterval;
}

// Asks any server that answers within the short wait to close; this part needs no manager.
void KLBatchManager::KillExistingBatchProcess(bool wait)
{
    KLPipeSession* session = new KLPipeSession(KLBatchManagerPrivate::PipeName(), nullptr);
    if (session->WaitForConnected(100))
        session->Send(KLBatchMessage::Name(KLBatchMessage::CloseServer), QByteArray());
    session->deleteLater();
    KLBatchManager* manager = KLBatchManagerPrivate::instance;
    // Waiting concerns only the manager's own process. While the constructor runs, the instance is
    // still null, so its StartServer does not wait here.
    if (!wait || !manager || !manager->d->process)
        return;
    // A start that fails while we wait lets the manager drop its process
    // (it is deleted later): only the process waited for is killed.
    QProcess* process = manager->d->process;
    if (!process->waitForFinished(managerCloseWait))
        process->kill();
}

KLBatchManager::KLBatchManager(const QString& userDataFolder)
    : QObject(nullptr)
    , d(new KLBatchManagerPrivate(this, userDataFolder))
{
    d->LoadPolicies();
    d->StartServer();
    KLBatchManagerPrivate::instance = this;
}

// Closes in a fixed order: save the policies, prevent restarts, deliver or abort the waiting
// batches, then end the server.
KLBatchManager::~KLBatchManager()
{
    KL_LOG_ERROR(managerLogPath, QStringLiteral("Destroy"));
    d->SavePolicies();
    d->restartTimer.stop();
    // From here the end of the process no longer reaches ServerLost, so no restart is scheduled.
    // Its output signal is cut too, so AwaitListening has to call ReadServerOutput itself.
    if (d->process)
        disconnect(d->process, nullptr, this, nullptr);
    // Batches still waiting for the server's first connection go out to it
    // once it listens, unless another server holds the pipe name: the
    // editor's own then does not listen, and the close does not wait for it.
    // Those that never went out are told so.
    if (!d->OthersHoldThePipe())
        d->AwaitListening();
    d->AbortWaitingSessions();
    if (d->pipe)
    {
        // Only the own server is sent the close message. If it cannot be reached within one more
        // second, close() kills the process instead.
        if (d->IsServed() || (d->pipe->WaitForConnected(1000) && d->IsServed()))
        {
            KL_LOG_ERROR(managerLogPath, QStringLiteral("Send close server message."));
            d->pipe->Send(KLBatchMessage::Name(KLBatchMessage::CloseServer), QByteArray());
        }
        else
        {
            KL_LOG_ERROR(managerLogPath, QStringLiteral("Client session is not connected."));
            if (d->process)
                d->process->close();
        }
    }
    else if (d->process)
        d->process->close();
    if (d->process && !d->process->waitForFinished(managerCloseWait))
        KL_LOG_ERROR(managerLogPath, QStringLiteral("Finish server process error."));
    // Sessions deleted with the manager must not reach it any more.
    for (KLBatchSession* session : qAsConst(d->sessions))
        disconnect(session, nullptr, this, nullptr);
    delete d;
    KL_LOG_ERROR(managerLogPath, QStringLiteral("Destroyed"));
}

// Timers other than the reconnect timer go to the base class. The timer keeps repeating until
// Connect succeeds or there is no pipe left.
void KLBatchManager::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != d->reconnectTimerId)
    {
        QObject::timerEvent(event);
        return;
    }
    if (!d->pipe)
    {
        d->StopReconnectTimer();
        return;
    }
    if (d->Connect())
        d->StopReconnectTimer();
}

void KLBatchManager::OnServerError(QProcess::ProcessError error)
{
    // Only these two errors mean that the process is gone. A failed start is not followed by
    // finished(), so the restart has to be arranged from here; other errors are just logged.
    if (error != QProcess::FailedToStart && error != QProcess::Crashed)
    {
        KL_LOG_ERROR(managerLogPath, QStringLiteral("Batch server error: %1").arg(int(error)));
        return;
    }
    d->ServerLost(false);
}

void KLBatchManager::OnServerFinished(int)
{
    // The exit status has to be read before ServerLost lets the process go. Any exit code counts
    // as normal as long as the process did not crash.
    d->ServerLost(d->process && d->process->exitStatus() == QProcess::NormalExit);
}

// Losing the pipe does not abort the sessions yet: Connect does that once it reaches the server
// again, or ServerLost if the process has gone.
void KLBatchManager::OnPipeDown()
{
    d->StartReconnectTimer();
    KL_LOG_ERROR(managerLogPath, QStringLiteral("Client session down. Attemp to reconnect after 10 seconds."));
}

// Defines a getter and a setter over one slot of the policies array. The setter stays silent when
// the value is unchanged, so a slot that writes the same value back does not loop.
#define KL_BATCH_POLICY_ACCESSORS(Type, index, Getter, Setter, Signal)                                        \
    KLBatchManager::Type KLBatchManager::Getter() const                                                       \
    {                                                                                                         \
        return Type(d->policies[index]);                                                                      \
    }                                                                                                         \
    void KLBatchManager::Setter(Type policy)                                                                  \
    {                                                                                                         \
        if (d->policies[index] == int(policy))                                                                \
            return;                                                                                           \
        d->policies[index] = int(policy);                                                                     \
        emit Signal(policy);                                                                                  \
    }

// The numbers must match the order of managerPolicyKeys; swapping two would save one policy under
// the other's key.
KL_BATCH_POLICY_ACCESSORS(InputPolicy, 0, GetInputPolicy, SetInputPolicy, InputPolicyChanged)
KL_BATCH_POLICY_ACCESSORS(OutputPolicy, 1, GetOutputPolicy, SetOutputPolicy, OutputPolicyChanged)
KL_BATCH_POLICY_ACCESSORS(ProcessingPolicy, 2, GetProcessingPolicy, SetProcessingPolicy, ProcessingPolicyChanged)
KL_BATCH_POLICY_ACCESSORS(NamingPolicy, 3, GetNamingPolicy, SetNamingPolicy, NamingPolicyChanged)
KL_BATCH_POLICY_ACCESSORS(WriteToFormatPolicy, 4, GetWriteToFormatPolicy, SetWriteToFormatPolicy, WriteToFormatChanged)

#undef KL_BATCH_POLICY_ACCESSORS
