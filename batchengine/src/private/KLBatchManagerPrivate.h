#pragma once

#include "KLBatchManager.h"
#include "KLBatchMessage.h"
#include "KLIDContainer.h"

#include <QtCore/QDataStream>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

class KLPipeSession;

class KLBatchManagerPrivate
{
public:
    explicit KLBatchManagerPrivate(KLBatchManager* manager, const QString& folder);

    static QString PipeName();
    QString PolicyFilePath() const;
    void LoadPolicies();
    void SavePolicies() const;

    void StartServer();
    // True while the pipe is connected to the server that this editor
    // started: another server answering on the pipe (one whose editor has
    // gone, say) serves others, not this editor.
    bool IsServed() const;
    // True while the server that this editor started runs and has not yet
    // been connected to, and its pipe has a place: what is sent meanwhile
    // waits for the connection. A start under way is waited for.
    bool AwaitsConnection();
    // Connects the pipe to the editor's own server, an attempt under way
    // heard out first; once served, what waited is sent. False while another
    // process or nobody answers.
    bool Connect();
    // While messages wait for the server's first connection, waits (30 s
    // at most) for the server to say that it listens and connects, so that
    // they go out before the manager's last words.
    void AwaitListening();
    // True while messages wait and another process than the editor's own
    // server answers on the pipe: that server holds the pipe name, and the
    // editor's own does not listen while it does.
    bool OthersHoldThePipe() const;
    // Tells the sessions whose messages still wait for the server's first
    // connection that their batches will not run, as the manager goes.
    void AbortWaitingSessions();
    // Takes what the server wrote on its standard output; its line saying
    // that it listens is the cue to connect at once.
    void ReadServerOutput();
    void StartReconnectTimer();
    void StopReconnectTimer();
    // Tells every session that it has ended, with the log line first.
    void AbortSessions(const QString& log);
    // The server failed to start, crashed or ended: every session is told, the
    // process and pipe are let go and a new server follows. A server that
    // listened and ended by itself before the editor reached it (it waits
    // for its editor a bounded time, and a stopped editor does not come)
    // heard nothing: the sessions and their waiting messages are kept for
    // the next one.
    void ServerLost(bool ended);
    void ScheduleRestart();

    // Sends while the pipe is connected to the editor's own server, keeps the
    // message while that server awaits its connection, and drops it
    // otherwise.
    void SendToServer(KLBatchMessage::Message message, const QByteArray& data);
    void DispatchToSession(KLBatchMessage::Message message, QDataStream& stream, KLBatchManager::KLBatchSession* session);

    // Fields written one after the other by a default QDataStream.
    template <class... Fields>
    static QByteArray MessageData(const Fields&... fields)
    {
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        (stream << ... << fields);
        return data;
    }

    KLBatchManager* const q;
    QString dataFolder;
    QProcess* process = nullptr;
    KLPipeSession* pipe = nullptr;
    int reconnectTimerId = -1;
    QMap<QString, KLBatchManager::KLBatchSession*> sessions;
    KLIDContainer ids;
    QList<QPair<int, QObject*>> inputActions;
    QObject* updateHandler = nullptr;
    QObject* dndHandler = nullptr;
    int policies[5] = {KLBatchManager::InputAsk, KLBatchManager::OutputAsk, KLBatchManager::ProcessingAsk,
                       KLBatchManager::NamingAsk, KLBatchManager::WriteToFormatAsk};
    // Restarts of a server that never connected are paced, doubling from 1 s.
    QTimer restartTimer;
    int restartDelay = 1000;
    bool serverConnected = false;
    // Set once the server has said that it listens.
    bool serverListened = false;
    // Set while the messages that wait are kept for a server to come: from a
    // start until its first connection, and over the restart that follows a
    // server which ended unreached.
    bool keepsWaiting = false;
    // Messages sent before the server's first connection, in their order.
    QList<QPair<KLBatchMessage::Message, QByteArray>> waitingMessages;

    static KLBatchManager* instance;
};

class KLBatchSessionPrivate
{
public:
    KLBatchManager::KLBatchSession* q;
    QString id;
    KLBatchManager* manager;
};
