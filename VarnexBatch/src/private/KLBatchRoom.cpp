/*
 * Keeps account of bytes, in total and by connection, under one lock. Take books them and fills a
 * Claim, whose end or reuse books them out through Give. A claim shares ownership of the room, so
 * the room outlives its claims and must itself be held by a QSharedPointer.
 */
#include "KLBatchRoom.h"

#include <utility>

KLBatchRoom::Claim::Claim(Claim&& other) noexcept
    : m_room(std::move(other.m_room))
    , m_connection(other.m_connection)
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

KLBatchRoom::Claim& KLBatchRoom::Claim::operator=(Claim&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_room = std::move(other.m_room);
        m_connection = other.m_connection;
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

KLBatchRoom::Claim::~Claim()
{
    Reset();
}

void KLBatchRoom::Claim::Reset()
{
    if (m_room && m_bytes > 0)
        m_room->Give(m_connection, m_bytes);
    m_bytes = 0;
    m_room.reset();
    m_connection = nullptr;
}

KLBatchRoom::KLBatchRoom(qint64 total, qint64 share)
    : m_total(total)
    , m_share(share)
{
}

bool KLBatchRoom::Take(const void* connection, qint64 bytes, Claim& claim)
{
    // Must come before the lock, as Reset locks the same mutex through Give. A refused claim is
    // therefore empty.
    claim.Reset();
    {
        QMutexLocker lock(&m_lock);
        const qint64 mine = m_connections.value(connection);
        // Reaching a bound exactly is allowed.
        if (mine + bytes > m_share || m_held + bytes > m_total)
            return false;
        m_connections[connection] = mine + bytes;
        m_held += bytes;
    }
    claim.m_room = sharedFromThis();
    claim.m_connection = connection;
    claim.m_bytes = bytes;
    return true;
}

qint64 KLBatchRoom::Held() const
{
    QMutexLocker lock(&m_lock);
    return m_held;
}

void KLBatchRoom::Give(const void* connection, qint64 bytes)
{
    QMutexLocker lock(&m_lock);
    m_held -= bytes;
    const auto mine = m_connections.find(connection);
    if (mine == m_connections.end())
        return;
    *mine -= bytes;
    if (*mine <= 0)
        m_connections.erase(mine);
}
