#pragma once

#include "batchengine_export.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QSharedPointer>
#include <QtCore/QtGlobal>

#include <atomic>

class KLPipeFrameBytes;

// The room that frames take while they are received and until their messages
// have been handled: a bound for all pipes together and, inside it, a share
// for each connection, so that one or two connections cannot take the room
// that the others' messages need. The top of the bound is kept for small
// frames of connections that hold little, so that connections filling the
// rest with large frames cannot keep anyone's short messages out; below it,
// room is reserved for the frames of reserved connections, which may take all
// of the bound, so that others' frames never keep theirs waiting. A small
// frame is counted once it has wholly arrived; a large frame is admitted with
// its whole length before any of its bytes is taken, so that frames which
// have begun to arrive can always be completed. The large frames that do not
// fit wait in line, those of reserved connections in a line of their own. A
// frame whose length fits in the free room passes those waiting before it,
// and the room that large frames of its line give back goes to the first in
// line until it has its length, so that the frames passing it cannot keep it
// waiting for ever.
class BATCHENGINE_EXPORT KLPipeBudget
{
public:
    // kept: the top of total that only small frames may take, and only while
    // their connection holds at most keptShare with them. reserved: the room
    // below the kept room that only reserved connections' frames may take.
    KLPipeBudget(qint64 total, qint64 share, qint64 kept = 0, qint64 keptShare = 0, qint64 reserved = 0);
    // The bound of all pipes of the process.
    static KLPipeBudget& Process();

    qint64 Total() const { return m_total; }
    qint64 Share() const { return m_share; }
    qint64 Held() const { return m_held.load(); }

private:
    friend class KLPipeConnectionBytes;
    friend class KLPipeFrameBytes;
    const qint64 m_total;
    const qint64 m_share;
    const qint64 m_kept;
    const qint64 m_keptShare;
    const qint64 m_reserved;
    std::atomic<qint64> m_held{0};
    // The large frames waiting to be admitted, first come first: those of
    // other connections, then those of reserved ones. The lock guards the
    // lines and the bytes that large frames hold.
    QMutex m_lineLock;
    QList<KLPipeFrameBytes*> m_lines[2];
};

// What one connection holds of its budget: the frame it is receiving and its
// messages that have not been handled yet. Shared by the connection and the
// holds of its frames, which may outlive it.
class BATCHENGINE_EXPORT KLPipeConnectionBytes
{
public:
    enum Result
    {
        Taken,
        // The connection would pass its share: it waits until its messages
        // have been handled.
        OverShare,
        // All pipes together would pass the bound: the connection waits
        // until others have given room back.
        OverTotal
    };

    // Reserved: the connection's frames may take the room reserved for them.
    explicit KLPipeConnectionBytes(KLPipeBudget& budget, bool reserved = false)
        : m_budget(budget)
        , m_reserved(reserved)
    {
    }
    KLPipeConnectionBytes(const KLPipeConnectionBytes&) = delete;
    KLPipeConnectionBytes& operator=(const KLPipeConnectionBytes&) = delete;

    // Small: the bytes of a small frame, which may use the kept room.
    Result Take(qint64 bytes, bool small);
    void Give(qint64 bytes);
    qint64 Held() const { return m_held.load(); }
    // The connection's messages that have wholly arrived and not been handled
    // yet.
    int Messages() const { return m_messages.load(); }
    const KLPipeBudget& Budget() const { return m_budget; }

private:
    friend class KLPipeFrameBytes;
    KLPipeBudget& m_budget;
    const bool m_reserved;
    std::atomic<qint64> m_held{0};
    std::atomic<int> m_messages{0};
};

// The bytes of one frame, counted from its first byte on until the last copy
// of the hold goes (the message has been handled, or dropped with its
// connection).
class BATCHENGINE_EXPORT KLPipeFrameBytes
{
public:
    KLPipeFrameBytes(QSharedPointer<KLPipeConnectionBytes> connection, bool small)
        : m_connection(std::move(connection))
        , m_small(small)
    {
    }
    ~KLPipeFrameBytes();
    KLPipeFrameBytes(const KLPipeFrameBytes&) = delete;
    KLPipeFrameBytes& operator=(const KLPipeFrameBytes&) = delete;

    // Counts that many more bytes for the frame, unless the connection or all
    // pipes would pass their bound.
    KLPipeConnectionBytes::Result Grow(qint64 bytes);
    // Counts a large frame's whole length once it fits in the free room with
    // what the frame has been given while first in line; until then it waits
    // in line. Past its connection's share it waits for that connection's
    // messages alone, out of line.
    KLPipeConnectionBytes::Result Admit(qint64 length);
    qint64 Bytes() const { return m_bytes; }
    // Counts bytes of the frame that have arrived and been stored.
    void Received(qint64 bytes) { m_received += bytes; }
    // Counts the frame, wholly arrived, among its connection's messages not
    // handled yet, until the last copy of the hold goes.
    void Completed();
    // How often the frames of this process have given the heap's free memory
    // back to the system.
    static int HeapReturns();

private:
    // Gives the frame's bytes back: a large frame's go to the first frame
    // waiting in its line, as far as that one lacks them.
    void GiveBack();

    QSharedPointer<KLPipeConnectionBytes> m_connection;
    const bool m_small;
    qint64 m_bytes = 0;
    // The length that a large frame asks to be admitted with.
    qint64 m_length = 0;
    qint64 m_received = 0;
    bool m_inLine = false;
    bool m_completed = false;
};
using KLPipeFrameHold = QSharedPointer<KLPipeFrameBytes>;
Q_DECLARE_METATYPE(KLPipeFrameHold)
