#pragma once

#include "KLPipeBudget.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSharedPointer>
#include <QtCore/QWaitCondition>
#include <QtNetwork/QLocalSocket>

#include <atomic>

class QTimer;

// The session-thread side of a pipe session: the socket, the frame being
// assembled and the connection state that the owner's thread may read.
class KLPipeSessionPrivate : public QObject
{
    Q_OBJECT

public:
    // Reserved: the connection's frames may take the room reserved for them.
    explicit KLPipeSessionPrivate(bool reserved = false);
    ~KLPipeSessionPrivate() override;

    // Client end: a socket of our own, not connected yet.
    void CreateClientSocket();
    // Server end: takes the accepted socket over; a peer of another user is dropped.
    void AdoptSocket(QLocalSocket* socket);

    // Waits (in the owner's thread) until the session thread has reported on the
    // given connection attempt, msecs from the moment that thread began it (and
    // at most PipeAttemptStartWait for it to begin); true when it connected and
    // still is.
    bool WaitForAttempt(int attempt, int msecs);
    static constexpr int PipeAttemptStartWait = 30000;
    bool IsConnected() const;
    bool WasRefused() const;
    // True while a frame waits for room, bytes wait to be read or messages
    // to be handled; safe from any thread.
    bool IsReceiving() const;
    // Closes the connection on this end's own decision.
    void Refuse();
    // Closes the connection once what was written on it has gone out.
    void Close();
    // The process and the user at the other end of a connected local socket,
    // or -1 when unknown.
    static qint64 PeerProcess(const QLocalSocket* socket);
    static qint64 PeerUser(const QLocalSocket* socket);
    // The process at the other end of the connection; -1 while not
    // connected. Safe from any thread.
    qint64 PeerProcess() const;

    // How long a frame may stall before it is dropped, KLPipeSession::
    // FrameStallTimeout unless a test shortens it.
    BATCHENGINE_EXPORT static void SetFrameStallTimeoutForTesting(int msecs);
    // The stack size of the session threads started from then on, the
    // system's own (0) unless a test sets one; one below the system's least
    // makes them fail to start, as threads that cannot be made do.
    static uint ThreadStackSize();
    BATCHENGINE_EXPORT static void SetThreadStackSizeForTesting(uint bytes);
    // How long after its admission a frame's rate starts to count,
    // KLPipeSession::FrameRateGrace unless a test shortens it.
    BATCHENGINE_EXPORT static void SetFrameRateGraceForTesting(int msecs);

signals:
    void SessionDown();
    void SessionConnected();
    void IncomingMessage(QString message, QByteArray data, KLPipeFrameHold hold);
    void MessageSent();

public slots:
    void OnReadyRead();
    void OnConnected();
    void OnError(QLocalSocket::LocalSocketError error);
    void OnDisconnected();
    void Write(QString message, QByteArray data);
    void Reconnect(QString pipeName, int attempt);
    void OnRunTimer();

private:
    void ReadCycle();
    void ReadFrames();
    void StartFrame(qint32 length);
    // Reads what has arrived of the frame being received; false while more
    // is to come or the connection waits for room.
    bool ReceiveFrameBytes();
    // Takes the room of the frame's whole length and sizes its buffer to it;
    // false while the frame waits for room.
    bool AdmitFrame();
    // Sizes the buffer to the whole frame before its first byte is read.
    void SizeFrameBuffer();
    // True when the frame being received waits for its room, not for the
    // peer: a large frame not admitted yet, or a small one wholly arrived.
    bool FrameWaitsForRoom() const;
    // True when the frame being received has stalled or arrives too slowly;
    // logs why.
    bool FrameTooSlow() const;
    // True when part of a frame's length has waited too long for the rest;
    // logs it.
    bool LengthStalled();
    void DropFrame();
    void RestartReadTimer();
    // Counts the replies that the peer of a server end has left unread among
    // those of all peers but reserved ones.
    void CountUnsentReplies();
    // True when the peer has left more replies unread than it may, on its
    // own or with the others'.
    bool RepliesPastBound() const;
    void WireConnectedSocket();
    void ReportAttempt();
    void SetState(int state);

    mutable QReadWriteLock m_lock;
    // Woken when an attempt begins and when it is reported.
    QWaitCondition m_attemptReported;
    QLocalSocket* m_socket = nullptr;
    QTimer* m_readTimer;
    qint32 m_missing = 0;
    bool m_inFrame = false;
    bool m_smallFrame = false;
    // A large frame's room has been taken: its bytes are read as they come.
    bool m_admitted = false;
    // Restarted whenever the frame moves on: bytes read into it, more bytes
    // arrived for it, or it waited for room.
    QElapsedTimer m_frameClock;
    // Started when a frame's bytes begin to count: a small frame's start, a
    // large frame's admission.
    QElapsedTimer m_rateClock;
    // Started when part of a frame's length has arrived, invalid while none has.
    QElapsedTimer m_lengthClock;
    qint64 m_frameSeen = 0;
    QByteArray m_buffer;
    QSharedPointer<KLPipeConnectionBytes> m_connectionBytes;
    KLPipeFrameHold m_frameHold;
    qint32 m_offset = 0;
    // The end over an accepted socket, whose writes are replies.
    bool m_serverEnd = false;
    const bool m_reserved;
    // The unread replies counted among all peers'.
    qint64 m_countedUnsent = 0;
    // Guarded by m_lock.
    int m_state = QLocalSocket::UnconnectedState;
    qint64 m_peerProcess = -1;
    int m_pendingAttempt = 0;
    int m_reportedAttempt = 0;
    bool m_socketWired = false;
    bool m_refused = false;
    // Whether a frame waited for room or bytes waited to be read when the
    // socket was last read.
    std::atomic<bool> m_receiving{false};
};
