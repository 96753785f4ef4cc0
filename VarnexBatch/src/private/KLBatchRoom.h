#pragma once
// The room that the batches of other clients than the editor take in the
// server while their runs hold them: a bound for all of them and, inside it,
// a share for each connection, in bytes of the server's memory that a batch
// holds once read (KLBatchFootprint), which for a batch of bare entries is
// some fifty times its message's bytes. A run that never ends (paused, or
// waiting for an answer) would hold its batch for as long as its client
// likes: a batch that would pass the room is refused before it is read.
// Taken while batches are read on the pool, given back from wherever the last
// hold on a batch goes: every thread may use it.

#include <QtCore/QEnableSharedFromThis>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSharedPointer>
#include <QtCore/QtGlobal>

class KLBatchRoom : public QEnableSharedFromThis<KLBatchRoom>
{
public:
    // A batch's hold on the room, given back when the claim goes; an empty
    // claim holds nothing.
    class Claim
    {
    public:
        Claim() = default;
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&& other) noexcept;
        ~Claim();
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

        qint64 Bytes() const { return m_bytes; }

    private:
        friend class KLBatchRoom;
        void Reset();

        QSharedPointer<KLBatchRoom> m_room;
        const void* m_connection = nullptr;
        qint64 m_bytes = 0;
    };

    KLBatchRoom(qint64 total, qint64 share);

    // Counts the bytes of a batch of the connection into claim (which gives
    // back what it held before); false, counting nothing, when the
    // connection or all connections would pass their bound.
    bool Take(const void* connection, qint64 bytes, Claim& claim);
    qint64 Held() const;

private:
    void Give(const void* connection, qint64 bytes);

    const qint64 m_total;
    const qint64 m_share;
    mutable QMutex m_lock;
    qint64 m_held = 0;
    QHash<const void*, qint64> m_connections;
};
