#include "KLPipeSessionPrivate.h"

#include "KLLog.h"
#include "KLPipeSession.h"

#include <QtCore/QDataStream>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace
{
const char* const pipeSessionLogPath = "src\\private\\KLPipeSessionPrivate";

// The credentials of the other end of a connected local socket; false when
// unknown.
bool PipePeerCredentials(const QLocalSocket* socket, struct ucred& credentials)
{
    socklen_t length = sizeof(credentials);
    const int fd = int(socket->socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0;
}

// Data blocks above this size are written and read without an extra copy.
const int pipeCopyLimit = 64 * 1024;

std::atomic<int> pipeFrameStallTimeout{KLPipeSession::FrameStallTimeout};
std::atomic<int> pipeFrameRateGrace{KLPipeSession::FrameRateGrace};

std::atomic<uint> pipeThreadStackSize{0};

// The replies that the peers of the process's server ends but reserved ones
// have left unread.
std::atomic<qint64> pipeUnsentReplies{0};

// What the socket may buffer ahead of the frames: past it, the peer waits.
const qint64 pipeSocketBuffer = 1024 * 1024;

// The name and data of a payload, as a default QDataStream reads them; a
// large, complete data block is moved to the front of the payload, which then
// becomes the data, so that a frame never needs a second buffer of its size.
void PipeDecode(QByteArray& payload, QString& message, QByteArray& data)
{
    QDataStream stream(payload);
    stream >> message;
    const qint64 position = stream.device()->pos();
    if (stream.status() == QDataStream::Ok && position + 4 <= payload.size())
    {
        const quint32 length = qFromBigEndian<quint32>(payload.constData() + position);
        if (length != 0xffffffffu && length > quint32(pipeCopyLimit) && position + 4 + qint64(length) <= payload.size())
        {
            stream.setDevice(nullptr);
            char* bytes = payload.data();
            std::memmove(bytes, bytes + position + 4, length);
            payload.resize(int(length));
            data = std::move(payload);
            return;
        }
    }
    stream >> data;
}
} // namespace

KLPipeSessionPrivate::KLPipeSessionPrivate(bool reserved)
    : m_readTimer(new QTimer(this))
    , m_connectionBytes(QSharedPointer<KLPipeConnectionBytes>::create(KLPipeBudget::Process(), reserved))
    , m_reserved(reserved)
{
    qRegisterMetaType<KLPipeFrameHold>();
    // A timer object rather than timer events: a server's session runs on
    // while the process has no descriptor left, and the read timer's first
    // tick may come then. A timer event handled here is checked by the
    // sanitizer, which, meeting that type for the first time, reads its type
    // record through a pipe that it then cannot open, and would take the
    // sound event for an object of no type and end the process.
    m_readTimer->setInterval(10);
    m_readTimer->setTimerType(Qt::CoarseTimer);
    connect(m_readTimer, &QTimer::timeout, this, &KLPipeSessionPrivate::ReadCycle);
}

KLPipeSessionPrivate::~KLPipeSessionPrivate()
{
    pipeUnsentReplies -= m_countedUnsent;
}

void KLPipeSessionPrivate::CreateClientSocket()
{
    m_socket = new QLocalSocket(this);
    m_socket->setReadBufferSize(pipeSocketBuffer);
    connect(m_socket, &QLocalSocket::connected, this, &KLPipeSessionPrivate::OnConnected);
    // Errors are heard from the start so that a failed attempt is reported to
    // WaitForConnected; before the first connection they are not logged.
    connect(m_socket, &QLocalSocket::errorOccurred, this, &KLPipeSessionPrivate::OnError);
}

void KLPipeSessionPrivate::AdoptSocket(QLocalSocket* socket)
{
    if (!socket)
        return;
    m_socket = socket;
    m_serverEnd = true;
    m_socket->setParent(this);
    m_socket->setReadBufferSize(pipeSocketBuffer);
    m_state = m_socket->state();
    m_peerProcess = PeerProcess(m_socket);
    connect(m_socket, &QLocalSocket::errorOccurred, this, &KLPipeSessionPrivate::OnError);
    connect(m_socket, &QLocalSocket::bytesWritten, this, &KLPipeSessionPrivate::CountUnsentReplies);
    WireConnectedSocket();
    if (m_socket->state() == QLocalSocket::ConnectedState && PeerUser(m_socket) != qint64(::geteuid()))
    {
        KL_LOG_CLIENT(pipeSessionLogPath, QStringLiteral("Connection of another user refused."));
        Refuse();
    }
}

qint64 KLPipeSessionPrivate::PeerProcess(const QLocalSocket* socket)
{
    struct ucred credentials;
    return PipePeerCredentials(socket, credentials) ? qint64(credentials.pid) : -1;
}

qint64 KLPipeSessionPrivate::PeerUser(const QLocalSocket* socket)
{
    struct ucred credentials;
    return PipePeerCredentials(socket, credentials) ? qint64(credentials.uid) : -1;
}

void KLPipeSessionPrivate::SetFrameStallTimeoutForTesting(int msecs)
{
    pipeFrameStallTimeout = msecs;
}

uint KLPipeSessionPrivate::ThreadStackSize()
{
    return pipeThreadStackSize;
}

void KLPipeSessionPrivate::SetThreadStackSizeForTesting(uint bytes)
{
    pipeThreadStackSize = bytes;
}

void KLPipeSessionPrivate::SetFrameRateGraceForTesting(int msecs)
{
    pipeFrameRateGrace = msecs;
}

void KLPipeSessionPrivate::Refuse()
{
    {
        QWriteLocker locker(&m_lock);
        m_refused = true;
    }
    DropFrame();
    if (m_socket)
        m_socket->abort();
    SetState(QLocalSocket::UnconnectedState);
    CountUnsentReplies();
}

void KLPipeSessionPrivate::Close()
{
    if (m_socket)
        m_socket->disconnectFromServer();
}

qint64 KLPipeSessionPrivate::PeerProcess() const
{
    QReadLocker locker(&m_lock);
    return m_state == QLocalSocket::ConnectedState ? m_peerProcess : -1;
}

void KLPipeSessionPrivate::WireConnectedSocket()
{
    if (m_socketWired)
        return;
    m_socketWired = true;
    connect(m_socket, &QLocalSocket::disconnected, this, &KLPipeSessionPrivate::OnDisconnected);
    connect(m_socket, &QLocalSocket::readyRead, this, &KLPipeSessionPrivate::OnReadyRead);
}

bool KLPipeSessionPrivate::WaitForAttempt(int attempt, int msecs)
{
    QWriteLocker locker(&m_lock);
    // The time given is the peer's to answer in: it starts once the session
    // thread has begun the attempt. How soon that thread runs is this
    // process's own affair, which on a busy machine can take longer than a
    // peer's answer, and a hand-over must not fail for it.
    QDeadlineTimer started(PipeAttemptStartWait);
    while (m_pendingAttempt < attempt)
    {
        if (!m_attemptReported.wait(&m_lock, started))
            return false;
    }
    QDeadlineTimer deadline(qMax(msecs, 0));
    while (m_reportedAttempt < attempt)
    {
        if (!m_attemptReported.wait(&m_lock, deadline))
            break;
    }
    return m_reportedAttempt >= attempt && m_state == QLocalSocket::ConnectedState;
}

bool KLPipeSessionPrivate::IsConnected() const
{
    QReadLocker locker(&m_lock);
    return m_state == QLocalSocket::ConnectedState;
}

bool KLPipeSessionPrivate::WasRefused() const
{
    QReadLocker locker(&m_lock);
    return m_refused;
}

void KLPipeSessionPrivate::SetState(int state)
{
    QWriteLocker locker(&m_lock);
    m_state = state;
}

void KLPipeSessionPrivate::ReportAttempt()
{
    QWriteLocker locker(&m_lock);
    m_reportedAttempt = m_pendingAttempt;
    m_attemptReported.wakeAll();
}

void KLPipeSessionPrivate::DropFrame()
{
    m_inFrame = false;
    m_smallFrame = false;
    m_admitted = false;
    m_frameSeen = 0;
    m_missing = 0;
    m_offset = 0;
    m_buffer.clear();
    m_frameHold.reset();
    m_lengthClock.invalidate();
}

void KLPipeSessionPrivate::RestartReadTimer()
{
    m_readTimer->start();
}

void KLPipeSessionPrivate::OnConnected()
{
    if (m_socket->state() == QLocalSocket::ConnectedState)
    {
        {
            QWriteLocker locker(&m_lock);
            m_state = QLocalSocket::ConnectedState;
            m_peerProcess = PeerProcess(m_socket);
        }
        WireConnectedSocket();
        DropFrame();
        RestartReadTimer();
        ReportAttempt();
    }
    emit SessionConnected();
}

void KLPipeSessionPrivate::OnError(QLocalSocket::LocalSocketError error)
{
    bool attemptPending;
    {
        QWriteLocker locker(&m_lock);
        m_state = QLocalSocket::UnconnectedState;
        attemptPending = m_reportedAttempt < m_pendingAttempt;
    }
    if (attemptPending)
    {
        // A connection attempt failed: the owner decides whether to try again.
        ReportAttempt();
        return;
    }
    // A peer that closes its end is an ordinary disconnect, reported as such.
    if (error == QLocalSocket::ConnectionError)
        m_socket->close();
    else if (error != QLocalSocket::PeerClosedError)
        KL_LOG_ERROR(pipeSessionLogPath, QStringLiteral("Socket error: %1").arg(int(error)));
}

void KLPipeSessionPrivate::OnDisconnected()
{
    SetState(QLocalSocket::UnconnectedState);
    DropFrame();
    CountUnsentReplies();
    emit SessionDown();
}

void KLPipeSessionPrivate::OnRunTimer()
{
    RestartReadTimer();
}

void KLPipeSessionPrivate::Reconnect(QString pipeName, int attempt)
{
    m_socket->close();
    {
        QWriteLocker locker(&m_lock);
        m_state = QLocalSocket::UnconnectedState;
        m_pendingAttempt = attempt;
        m_attemptReported.wakeAll();
    }
    DropFrame();
    const QString path = KLPipeSession::SocketPath(pipeName);
    if (path.isEmpty())
    {
        ReportAttempt();
        return;
    }
    m_socket->connectToServer(path, QIODevice::ReadWrite);
}

void KLPipeSessionPrivate::OnReadyRead()
{
    ReadCycle();
}

bool KLPipeSessionPrivate::IsReceiving() const
{
    return m_receiving || m_connectionBytes->Messages() > 0;
}

void KLPipeSessionPrivate::ReadCycle()
{
    ReadFrames();
    // A frame whose rest the peer has yet to send, and part of a length, are
    // the peer's to complete: a peer trickling them is not waited for.
    const bool connected = m_socket && m_socket->state() == QLocalSocket::ConnectedState;
    m_receiving = m_inFrame ? FrameWaitsForRoom() : connected && m_socket->bytesAvailable() >= 4;
}

bool KLPipeSessionPrivate::FrameWaitsForRoom() const
{
    return m_smallFrame ? m_missing == 0 : !m_admitted;
}

void KLPipeSessionPrivate::ReadFrames()
{
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return;
    for (;;)
    {
        if (!m_inFrame)
        {
            // The read timer comes back once the owner has handled them. A
            // client's owner is not held to it: the server would take its
            // replies left unread for a peer that reads none.
            if (m_serverEnd && m_connectionBytes->Messages() >= KLPipeSession::MaxUnhandledMessages)
                return;
            if (m_socket->bytesAvailable() < 4)
            {
                if (LengthStalled())
                    Refuse();
                return;
            }
            m_lengthClock.invalidate();
            uchar lengthBytes[4];
            m_socket->read(reinterpret_cast<char*>(lengthBytes), 4);
            const qint32 length = qFromBigEndian<qint32>(lengthBytes);
            if (length > KLPipeSession::MaxFrameSize)
            {
                KL_LOG_CLIENT(pipeSessionLogPath,
                              QStringLiteral("Frame of %1 bytes refused; the connection is closed.").arg(length));
                Refuse();
                return;
            }
            if (length <= 0)
                continue;
            StartFrame(length);
        }
        if (!ReceiveFrameBytes())
        {
            if (FrameTooSlow())
                Refuse();
            return;
        }
        QString message;
        QByteArray data;
        PipeDecode(m_buffer, message, data);
        const KLPipeFrameHold hold = m_frameHold;
        hold->Completed();
        DropFrame();
        emit IncomingMessage(message, data, hold);
    }
}

void KLPipeSessionPrivate::StartFrame(qint32 length)
{
    m_inFrame = true;
    m_smallFrame = length <= KLPipeSession::MaxSmallFrameSize;
    m_admitted = false;
    m_missing = length;
    m_offset = 0;
    m_frameSeen = 0;
    m_frameClock.start();
    m_frameHold = KLPipeFrameHold::create(m_connectionBytes, m_smallFrame);
    if (m_smallFrame)
    {
        SizeFrameBuffer();
        m_rateClock.start();
    }
}

bool KLPipeSessionPrivate::AdmitFrame()
{
    // The frame's whole length is taken before any of its bytes, so that the
    // frames that have begun to arrive can always be completed. One that does
    // not fit waits, unread, in the socket's own bounded buffer and the
    // peer's: the read timer comes back until the room is there.
    if (m_frameHold->Admit(m_missing) != KLPipeConnectionBytes::Taken)
        return false;
    m_admitted = true;
    SizeFrameBuffer();
    m_frameSeen = 0;
    m_frameClock.restart();
    m_rateClock.start();
    return true;
}

bool KLPipeSessionPrivate::ReceiveFrameBytes()
{
    if (!m_smallFrame && !m_admitted && !AdmitFrame())
        return false;
    while (m_missing > 0)
    {
        const qint64 available = m_socket->bytesAvailable();
        if (available > m_frameSeen)
            m_frameClock.restart();
        m_frameSeen = available;
        const qint64 arrived = qMin<qint64>(m_missing, available);
        if (arrived <= 0)
            return false;
        // The socket's own buffer holds all of them: the read takes them all.
        // A socket whose buffer has filled up is read from the system again
        // only once its buffer has been emptied, so the part of a frame that
        // has arrived is taken out of it, the small frames' too.
        m_socket->read(m_buffer.data() + m_offset, arrived);
        m_frameHold->Received(arrived);
        m_missing -= qint32(arrived);
        m_offset += qint32(arrived);
        m_frameSeen = m_socket->bytesAvailable();
        m_frameClock.restart();
    }
    // A small frame takes its room once it has wholly arrived, and holds none
    // before.
    if (m_smallFrame && m_frameHold->Bytes() == 0 && m_frameHold->Grow(m_offset) != KLPipeConnectionBytes::Taken)
    {
        // Its connection's earlier messages or other connections' frames hold
        // the room: the read timer comes back once they have gone. The wait
        // is this end's, not the peer's, and does not count as a stall.
        m_frameClock.restart();
        return false;
    }
    m_inFrame = false;
    return true;
}

void KLPipeSessionPrivate::SizeFrameBuffer()
{
    // Reserving first allocates exactly the frame's length, once; a plain
    // resize would round the allocation up to the next power of two.
    m_buffer.reserve(m_missing);
    m_buffer.resize(m_missing);
}

bool KLPipeSessionPrivate::FrameTooSlow() const
{
    // A frame waiting for room is not the peer's doing.
    if (!m_inFrame || FrameWaitsForRoom())
        return false;
    const int stallTimeout = pipeFrameStallTimeout;
    if (m_frameClock.hasExpired(stallTimeout))
    {
        KL_LOG_CLIENT(pipeSessionLogPath,
                      QStringLiteral("Frame of %1 bytes dropped: it has not moved on for %2 ms; the connection is "
                                     "closed.")
                          .arg(m_offset + m_missing)
                          .arg(stallTimeout));
        return true;
    }
    const qint64 rated = m_rateClock.elapsed() - pipeFrameRateGrace;
    if (rated > 0 && m_offset < rated * KLPipeSession::MinFrameRate / 1000)
    {
        KL_LOG_CLIENT(pipeSessionLogPath,
                      QStringLiteral("Frame of %1 bytes dropped: %2 bytes of it arrived in %3 ms; the connection is "
                                     "closed.")
                          .arg(m_offset + m_missing)
                          .arg(m_offset)
                          .arg(m_rateClock.elapsed()));
        return true;
    }
    return false;
}

bool KLPipeSessionPrivate::LengthStalled()
{
    const qint64 available = m_socket->bytesAvailable();
    if (available == 0)
        m_lengthClock.invalidate();
    else if (!m_lengthClock.isValid())
        m_lengthClock.start();
    if (!m_lengthClock.isValid() || !m_lengthClock.hasExpired(KLPipeSession::LengthStallTimeout))
        return false;
    KL_LOG_CLIENT(pipeSessionLogPath,
                  QStringLiteral("%1 bytes of a frame's length have waited %2 ms for the rest; the connection is "
                                 "closed.")
                      .arg(available)
                      .arg(m_lengthClock.elapsed()));
    return true;
}

void KLPipeSessionPrivate::Write(QString message, QByteArray data)
{
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return;
    // A peer that never reads would have its replies pile up here without
    // end. It is judged only on what the socket cannot take even now, so that
    // a burst of replies to a peer that reads is never held against it.
    if (m_serverEnd && RepliesPastBound())
    {
        m_socket->flush();
        CountUnsentReplies();
        if (RepliesPastBound())
        {
            const qint64 unsent = m_socket->bytesToWrite();
            KL_LOG_CLIENT(pipeSessionLogPath,
                          unsent > KLPipeSession::MaxUnsentReplyBytes
                              ? QStringLiteral("Connection closed: its peer has left %1 bytes of replies unread.")
                                    .arg(unsent)
                              : QStringLiteral("Connection closed: its peer has left %1 bytes of replies unread, the "
                                               "peers of other clients %2 bytes together.")
                                    .arg(unsent)
                                    .arg(pipeUnsentReplies.load()));
            Refuse();
            return;
        }
    }
    // The payload's size is known before it is built: a null string or array
    // is its 4-byte marker alone.
    const qint64 size = 8 + (message.isNull() ? 0 : 2 * qint64(message.size())) + qint64(data.size());
    if (size > KLPipeSession::MaxFrameSize)
    {
        KL_LOG_ERROR(pipeSessionLogPath, QStringLiteral("Frame of %1 bytes not sent.").arg(size));
        return;
    }
    // The length, the name and the data's length go out in one write; large
    // data follows as it is, without a copy into the frame.
    const bool dataApart = data.size() > pipeCopyLimit;
    QByteArray frame;
    frame.resize(4);
    {
        QDataStream stream(&frame, QIODevice::WriteOnly);
        stream.device()->seek(4);
        stream << message;
        if (dataApart)
            stream << quint32(data.size());
        else
            stream << data;
    }
    qToBigEndian<qint32>(qint32(size), frame.data());
    m_socket->write(frame);
    if (dataApart)
        m_socket->write(data);
    CountUnsentReplies();
    emit MessageSent();
}

void KLPipeSessionPrivate::CountUnsentReplies()
{
    if (!m_serverEnd || m_reserved)
        return;
    const qint64 unsent =
        m_socket && m_socket->state() == QLocalSocket::ConnectedState ? m_socket->bytesToWrite() : 0;
    pipeUnsentReplies += unsent - m_countedUnsent;
    m_countedUnsent = unsent;
}

bool KLPipeSessionPrivate::RepliesPastBound() const
{
    const qint64 unsent = m_socket->bytesToWrite();
    return unsent > KLPipeSession::MaxUnsentReplyBytes
        || (!m_reserved && unsent > KLPipeSession::KeptConnectionBytes
            && pipeUnsentReplies.load() > KLPipeSession::MaxUnsentRepliesBytes);
}
