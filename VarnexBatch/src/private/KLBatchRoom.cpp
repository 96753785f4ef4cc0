#include "KLBatchRoom.h"

#include <malloc.h>

namespace
{
// The batches given back before the heap's free memory goes back to the
// system: below it, the file tasks' free memory, which they reuse, costs more
// to fault in again than it would save.
constexpr qint64 batchRoomReturnedBytes = 8 * 1024 * 1024;
} // namespace

KLBatchRoom::KLBatchRoom(qint64 total, qint64 share)
    : m_total(total)
    , m_share(share)
{
}

bool KLBatchRoom::Take(const void* connection, qint64 bytes)
{
    qint64& mine = m_connections[connection];
    if (mine + bytes > m_share || m_held + bytes > m_total)
    {
        if (mine == 0)
            m_connections.remove(connection);
        return false;
    }
    mine += bytes;
    m_held += bytes;
    return true;
}

void KLBatchRoom::Give(const void* connection, qint64 bytes)
{
    const auto mine = m_connections.find(connection);
    if (mine == m_connections.end())
        return;
    *mine -= bytes;
    if (*mine <= 0)
        m_connections.erase(mine);
    m_held -= bytes;
    m_given += bytes;
    if (m_held == 0 && m_given >= batchRoomReturnedBytes)
    {
        malloc_trim(0);
        m_given = 0;
    }
}
