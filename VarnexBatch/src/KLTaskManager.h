#pragma once
// The server's dispatcher: listens on the batch pipe, keeps one pipe session
// per connection and one batch session per session id, hands every message
// to its session and sends what the sessions report back to the connection
// that started them. A session lives until its client ends it or goes; the
// sessions of a lost connection go a few at a time. Only the editor's
// connections end the server with the close message; once its editor has
// gone, the server ends by itself.

#include "KLBatchMessage.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>

#include <memory>

class QThreadPool;
class QTimer;
class KLBatchRoom;
class KLClientFaultLog;
class KLFileLock;
class KLConnectionTurns;
class KLPipeListener;
class KLPipeSession;
class KLServerBatchSession;

class KLTaskManager : public QObject
{
    Q_OBJECT

public:
    // The server ends when its editor has not connected within
    // firstConnectionWait milliseconds of this, or once the runs then in
    // work have ended; others' connections do not count, and their end
    // never ends the server. While another server of the pipe name runs, this
    // one does not listen; it listens once that one has ended, if it is still
    // there then.
    KLTaskManager(const QString& pipeName, QObject* parent, int firstConnectionWait = FirstConnectionWait);
    // Cancels every session and waits for the pool's work before the
    // connections, the server and the sessions go.
    ~KLTaskManager() override;

    // True when the pipe name is one the server may listen on: its last part
    // (after the last backslash) is neither empty, "." nor "..", and holds no
    // "/".
    static bool IsValidPipeName(const QString& pipeName);
    bool IsListening() const;

    // How many sessions one connection may hold open at once, and all
    // connections together; a start past them is refused with a log line and
    // answered with a log message and the session's cancellation. A
    // connection holding fewer than KeptSessionsPerConnection may start one
    // past the bound of all, so that others' open sessions cannot lock a
    // client out.
    static constexpr int MaxSessionsPerConnection = 1000;
    static constexpr int MaxOpenSessions = 8 * MaxSessionsPerConnection;
    static constexpr int KeptSessionsPerConnection = 4;
    // The memory that the batches of the sessions of one connection of
    // another process than the editor may hold at once while their runs go,
    // as read (KLBatchFootprint), and that those of all such connections
    // together may: a run past them is refused before its batch is read, so
    // that other clients cannot fill the server's memory with batches that
    // their runs hold. A run lets go of its batch when it ends; the editor's
    // batches are not counted.
    static constexpr qint64 MaxConnectionBatchBytes = 16 * 1024 * 1024;
    static constexpr qint64 MaxOthersBatchBytes = 4 * MaxConnectionBatchBytes;
    // How many sessions of lost connections go in one turn of the event loop,
    // so that the other connections' messages are handled in between.
    static constexpr int ReleasedSessionsPerTurn = 50;
    // How long the server waits for its editor's first connection, in
    // milliseconds: well beyond the time the editor takes to connect to the
    // server it started, which it does once the server says it listens and
    // else tries every 10 seconds, and short enough that a server whose
    // editor cannot reach it does not stay.
    static constexpr int FirstConnectionWait = 60000;
    // How many connections the server serves at once besides those kept for
    // its editor. Every connection takes a thread with its own descriptors,
    // so past this a connection is closed at once.
    static constexpr int MaxConnections = 64;
    // The connections kept for the process that started the server, its
    // editor, known by the process id of the socket's peer: however many
    // other processes hold, the editor's own connections and its reconnection
    // are served. Its connections past them count among the others.
    static constexpr int KeptEditorConnections = 4;
    // How many of MaxConnections one process may hold, so that one process
    // cannot take the room of all the others.
    static constexpr int MaxConnectionsPerProcess = MaxConnections / 4;
    // A connection of another process than the editor that has started no
    // session this many milliseconds after it was accepted is closed, so
    // that connections doing nothing cannot hold the room. The editor may
    // connect long before it starts a session.
    static constexpr int IdleConnectionWait = 10000;
    // A connection whose frames and messages wait in the server at that time
    // is not idle: it is looked at again this many milliseconds later. One
    // that is still sending a frame is: a client sends its session start at
    // once.
    static constexpr int BusyConnectionRecheck = 1000;
    // The processors kept for the editor's work. Other processes' sessions
    // work in a pool of their own, with a thread for every processor that
    // the server may run on but these (one at least), whose threads give way
    // to the others when processors are short (KLYieldThread), and so do the
    // helpers their work shares itself out with and the threads of their
    // connections; the editor's work in the global pool. However long others' tasks take and however
    // many wait, the editor's next task never waits for a thread that one of
    // theirs holds, and it finds a processor that their tasks leave.
    static constexpr int KeptEditorProcessors = 1;
    // The descriptors kept free for the server's own work (its pool's
    // threads, the pictures it reads and writes, the next connection it
    // accepts): a connection that would leave fewer is closed at once.
    static constexpr int KeptDescriptors = 64;
    // The descriptors that a connection takes: its socket, and the wake-ups
    // of its thread's event loop.
    static constexpr int ConnectionDescriptors = 2;
    // How often, in milliseconds, the server looks whether its editor still
    // runs and, while another server holds the pipe name, whether the name
    // has come free.
    static constexpr int WatchInterval = 1000;
    // Once its editor has gone, the server gives up the pipe name at once,
    // ends every session, telling its client so, and closes every
    // connection once what it was told has gone out; the server ends with
    // the last connection, or this many milliseconds later, whatever peers
    // that read nothing still hold.
    static constexpr int ClosingWait = 5000;
    // How long, in milliseconds, after another client's run, session or
    // connection last went the heap's free memory goes back to the system:
    // at once, the memory would still be held by what goes a moment later,
    // and the next run of a busy client would fault it in again.
    static constexpr int HeapTrimWait = 500;

private slots:
    void OnNewConnection();

private:
    // Takes the pipe name's lock and listens; false while another server
    // holds the name, or while the lock file cannot be used, which problem
    // then tells.
    bool TakeName(QString* problem = nullptr);
    void Watch();
    // Ends the server whose editor has gone, whoever else is connected.
    void EndWithoutEditor();
    // True while a session's run goes on: its batch is read, its files are
    // listed or processed, or it is paused or asks its client.
    bool RunsInWork() const;
    // The handlers take their sender as an argument: QObject::sender() walks
    // every connection into the manager, seven for each open session, which
    // made each message cost as much as the open sessions together.
    void OnSessionDown(KLPipeSession* connection);
    void OnSessionMessage(KLPipeSession* connection, QString message, QByteArray data);
    void OnSessionRespond(KLServerBatchSession* session, KLBatchMessage::Message msg, QByteArray data);
    void OnSessionProgress(KLServerBatchSession* session, int done);
    void OnSessionFileInProgress(KLServerBatchSession* session, QString inputFileName, QString inputUID);
    void OnSessionProgress(KLServerBatchSession* session, QString inputFileName, QString outputFileName);
    void OnSessionLog(KLServerBatchSession* session, QString message);
    void OnSessionError(KLServerBatchSession* session, QString inputFile, QString outputFile, int action,
                        int errorCode);
    void OnSessionProgressRange(KLServerBatchSession* session, int minimum, int maximum);
    void OnSessionRunRefused(KLServerBatchSession* session, QString reason);

    // Connects one of the session's signals to the handler that sends its
    // message.
    template <class... Args>
    void Forward(KLServerBatchSession* session, void (KLServerBatchSession::*signal)(Args...),
                 void (KLTaskManager::*handler)(KLServerBatchSession*, Args...));
    // True when the process is the one that started the server and still
    // runs: the server is its child.
    bool IsEditor(qint64 process) const;
    // How many of the connections served the process holds.
    int ConnectionsOf(qint64 process) const;
    // Why a new connection of the process cannot be served now; empty when
    // it can.
    QString ConnectionRefusal(qint64 process) const;
    // Closes the connection if it has started no session yet and nothing of
    // it is in the server's hands.
    void CloseIfIdle(KLPipeSession* connection);
    void StartSession(KLPipeSession* connection, const QString& id);
    // Logs the reason, a client's fault, and answers the client as for a
    // session that was not started (TellCancelled).
    void RefuseSession(KLPipeSession* connection, const QString& id, const QString& reason, const QString& answer);
    // Tells the client of the session that it has not run or runs no more: a
    // log message of the session with the answer, then its cancellation.
    static void TellCancelled(KLPipeSession* connection, const QString& id, const QString& answer);
    // Releases the next sessions of the lost connections, and lets a
    // connection go once it has none left.
    void ReleaseLostSessions();
    // Sends nothing for a session that has no id (it was released).
    template <class... Fields>
    void SendFor(KLServerBatchSession* session, KLBatchMessage::Message message, const Fields&... fields);
    void Send(KLServerBatchSession* session, KLBatchMessage::Message message, const QByteArray& bytes);
    // Takes the session out of the maps and lets it go once its work has
    // stopped; what it reports until then goes nowhere.
    void ReleaseSession(KLServerBatchSession* session);

    QList<KLPipeSession*> m_connections;
    KLPipeListener* m_server;
    QMap<QString, KLServerBatchSession*> m_sessions;
    QMap<KLServerBatchSession*, QString> m_ids;
    QMap<KLServerBatchSession*, KLPipeSession*> m_sessionConnections;
    // The sessions that each connection holds open.
    QHash<KLPipeSession*, QSet<KLServerBatchSession*>> m_openSessions;
    // Lost connections whose sessions are still being released.
    QList<KLPipeSession*> m_lostConnections;
    // The process at the other end of every connection, lost ones included.
    QHash<KLPipeSession*, qint64> m_peerProcesses;
    // Connections of other processes than the editor that have started no
    // session yet.
    QSet<KLPipeSession*> m_idleConnections;
    // Set from a refused connection until one is served, so that a flood of
    // refused connections leaves one log line.
    bool m_refusingConnections = false;
    // Runs until the editor first connects.
    QTimer* m_firstConnectionTimer;
    // Set when the editor has not connected in time while runs were in work:
    // the server ends once they have ended (Watch), unless the editor comes.
    bool m_editorOverdue = false;
    QTimer* m_watch;
    QString m_pipeName;
    // The socket's path; empty for a name that may not be listened on.
    QString m_socketPath;
    // Set once the server ends: the messages that still come go unheard.
    bool m_ending = false;
    // The process that started the server.
    const qint64 m_editorProcess;
    // Sums up the lines of a client's repeated faults.
    KLClientFaultLog* m_clientFaults;
    // Shares the main thread between other processes' connections.
    KLConnectionTurns* m_turns;
    // Runs the work of other processes' sessions.
    QThreadPool* m_othersPool;
    // The room of other processes' batches, which released sessions share
    // until they go.
    const QSharedPointer<KLBatchRoom> m_batchRoom;
    // Gives the heap's free memory back once others' work has gone.
    QTimer* m_heapTrim;
    // Held while the socket is listened on, so that a later run tells a live
    // server's socket from one that a killed run left behind; a server that
    // does not hold it never listens.
    std::unique_ptr<KLFileLock> m_socketLock;
};
