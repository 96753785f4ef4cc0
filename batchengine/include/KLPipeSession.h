#pragma once

#include "batchengine_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QQueue>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <functional>

class QLocalSocket;
class KLPipeFrameBytes;
class KLPipeSessionPrivate;

// One end of a local pipe connection. Messages (a name and a data block) travel
// as length-prefixed frames; the socket lives in the session's own thread, and
// the owner talks to it through queued signals.
class BATCHENGINE_EXPORT KLPipeSession : public QThread
{
    Q_OBJECT

public:
    // Client end: connects by itself to the pipe with that logical name
    // ("\\.\pipe\VarnexBatch"). When its thread cannot be made, the
    // session reports itself down and tries again on Reconnect.
    KLPipeSession(const QString& pipeName, QObject* parent);
    // Server end over a socket that a QLocalServer has just accepted; the
    // session takes the socket over. A peer of another user is dropped, and
    // so is every peer when the session's thread cannot be made. The frames
    // of a reserved connection may take the room reserved for them
    // (ReservedBytes) and wait only for each other's, never for those of
    // other connections. The session thread calls threadStart, when given,
    // before it touches the connection, so that the owner sets how the
    // thread stands beside the process's others.
    KLPipeSession(QLocalSocket* socket, QObject* parent, bool reserved = false,
                  std::function<void()> threadStart = nullptr);
    ~KLPipeSession() override;

    void Send(const QString& message, const QByteArray& data);
    void Reconnect(const QString& pipeName);
    void RunReadCycle();
    bool IsConnected() const;
    // True once this end has closed the connection on its own, refusing the
    // peer (another user, a frame above the limits or stalled).
    bool WasRefused() const;
    // Waits for the session thread's report on the latest connection attempt.
    bool WaitForConnected(int msecs);
    // Closes the connection on this end's own decision: it then counts as
    // refused, and SessionDown follows.
    void Refuse();
    // Closes the connection once the frames sent before have gone out;
    // SessionDown follows.
    void Close();
    // From now on, the messages that arrive wait until HandleNextMessage
    // takes them, and MessagesWaiting tells when the first of them waits, so
    // that the owner chooses when this connection's messages take its time.
    // They keep their room in the pipe until handled; those still waiting
    // when the connection goes are dropped. Called before the owner's thread
    // next handles its events.
    void PaceMessages();
    // Emits IncomingMessage for the first waiting message; true when more
    // wait.
    bool HandleNextMessage();
    // True while a frame of the peer waits for room, its bytes wait to be
    // read (for earlier messages to be handled), or its messages wait to be
    // handled: what the connection has sent is still in this end's hands. A
    // frame whose rest the peer has yet to send is the peer's.
    bool IsReceiving() const;

    // The process at the other end of a connected local socket, or -1 when
    // unknown.
    static qint64 PeerProcess(const QLocalSocket* socket);
    // The process at the other end of this session's connection (for a
    // client end, the server's), or -1 while not connected or when unknown.
    qint64 PeerProcess() const;

    // The socket path of a logical pipe name: the part after the last backslash,
    // inside the per-user private folder QDir::tempPath() + "/VarnexLabs-<uid>".
    // Where that path would not fit in a socket address (107 bytes), the
    // socket lies in the private folder "/tmp/VarnexLabs-<uid>/<key>" instead,
    // the key a digest of the temporary folder's path, so that the ends which
    // share a temporary folder meet there and no others. Empty when the folder
    // cannot be made or is not ours with mode 0700, or when even there the path
    // is too long; problem then says why, in words for the user, and without
    // it the reason goes to the log.
    static QString SocketPath(const QString& pipeName, QString* problem = nullptr);
    // Frames above this payload size are neither sent nor read.
    static constexpr qint32 MaxFrameSize = 128 * 1024 * 1024;
    // The bytes that one connection may hold for the frame it is receiving
    // and its messages not yet handled: past it, the connection is read again
    // only once its messages have been handled.
    static constexpr qint64 MaxConnectionBytes = MaxFrameSize;
    // Frames up to this payload size are taken up only once they have wholly
    // arrived, and may use the room kept for small frames.
    static constexpr qint32 MaxSmallFrameSize = 64 * 1024;
    // The room kept above the connections' shares for small frames, and what
    // one connection may hold, its small frame included, to use it.
    static constexpr qint64 KeptSmallFrameBytes = 16 * 1024 * 1024;
    static constexpr qint64 KeptConnectionBytes = 1024 * 1024;
    // The room that only reserved connections' frames may take: a frame of
    // the largest size, so that however others fill their room, a reserved
    // connection's frame is admitted as soon as its own earlier ones allow.
    static constexpr qint64 ReservedBytes = MaxConnectionBytes;
    // The bytes that all pipes of a process together may hold: room for four
    // connections' shares, the room kept for small frames and the reserved
    // room. A larger frame is admitted with its whole length before its bytes
    // are read; one that does not fit in the free room waits, unread, until
    // frames admitted before it give room back.
    static constexpr qint64 MaxBufferedBytes = 4 * MaxConnectionBytes + KeptSmallFrameBytes + ReservedBytes;
    // A frame of which nothing more arrived for this long, its peer having
    // stopped sending, is dropped with its connection, so that stalled frames
    // give their room back. Waiting for room is not stalling.
    static constexpr int FrameStallTimeout = 30000;
    // A frame's length of which only part has arrived for this long closes
    // the connection: a peer writes the four bytes at once, and a connection
    // held by part of them would otherwise never be judged.
    static constexpr int LengthStallTimeout = 10000;
    // A server end whose peer has left more than this of its replies unread
    // when another is to be written closes the connection: replies nobody
    // reads would otherwise pile up without end.
    static constexpr qint64 MaxUnsentReplyBytes = 16 * 1024 * 1024;
    // The replies that the peers of all server ends but reserved ones may
    // have left unread together: past it, a connection whose peer has left
    // more than KeptConnectionBytes of its replies unread when another is to
    // be written is closed too, so that many peers, each below
    // MaxUnsentReplyBytes, cannot fill the server's memory together.
    static constexpr qint64 MaxUnsentRepliesBytes = 4 * MaxUnsentReplyBytes;
    // The messages of a server end's connection that may have arrived
    // without being handled yet: past them, the connection is read again only
    // once its messages have been handled, so that however small its frames,
    // a connection queues no more than these before others' messages.
    static constexpr int MaxUnhandledMessages = 256;
    // From this long after its start (a small frame) or its admission (a
    // large one) on, a frame must have arrived at MinFrameRate bytes for
    // every second since, else it is dropped with its connection, so that
    // peers trickling their frames cannot keep the room from the frames
    // waiting for it, nor hold their connection with a frame that never
    // ends. A local peer sends many times faster, however busy the machine.
    static constexpr int FrameRateGrace = FrameStallTimeout;
    static constexpr qint64 MinFrameRate = 1024 * 1024;

signals:
    void SessionDown();
    void IncomingMessage(QString message, QByteArray data);
    void SessionConnected();
    // Paced messages: the first one is waiting.
    void MessagesWaiting();
    void WriteMessage(QString message, QByteArray data);
    void ReconnectToServer(QString pipeName, int attempt);
    void RunUpdateReadTimer();
    void MessageSent();
    void RefuseRequested();
    void CloseRequested();

protected:
    void run() override;

private:
    // Starts the session thread unless it runs, and hands the private object
    // over to it; false when the thread cannot be made, which leaves the
    // session down.
    bool StartThread();
    void WireReports(bool clientEnd);
    void WireRequests();

    struct PacedMessage
    {
        QString message;
        QByteArray data;
        // Keeps the frame's room taken until the message has been handled.
        QSharedPointer<KLPipeFrameBytes> hold;
    };

    KLPipeSessionPrivate* m_private;
    // Called first in the session thread.
    const std::function<void()> m_threadStart;
    int m_attempt = 0;
    bool m_paced = false;
    QQueue<PacedMessage> m_pacedMessages;
};
