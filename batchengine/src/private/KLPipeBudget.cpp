#include "KLPipeBudget.h"

#include "KLPipeSession.h"

#include <malloc.h>

#include <atomic>

namespace
{
// Once a frame of which at least this much arrived has gone, the heap's free
// memory goes back to the system. The batch server's heap keeps freed memory
// for reuse, so that its file tasks need not fault their pages in again, and
// would keep a large frame's worth of it for nothing. Giving back takes the
// file tasks' free memory too, which after a smaller frame would cost more
// than it saves; and it walks and locks the whole heap, so bytes that were
// only announced, never written into the frame's buffer, do not count.
constexpr qint64 returnedFrameBytes = 8 * 1024 * 1024;

std::atomic<int> pipeHeapReturns{0};
} // namespace

KLPipeBudget::KLPipeBudget(qint64 total, qint64 share, qint64 kept, qint64 keptShare, qint64 reserved)
    : m_total(total)
    , m_share(share)
    , m_kept(kept)
    , m_keptShare(keptShare)
    , m_reserved(reserved)
{
}

KLPipeBudget& KLPipeBudget::Process()
{
    static KLPipeBudget budget(KLPipeSession::MaxBufferedBytes, KLPipeSession::MaxConnectionBytes,
                               KLPipeSession::KeptSmallFrameBytes, KLPipeSession::KeptConnectionBytes,
                               KLPipeSession::ReservedBytes);
    return budget;
}

KLPipeConnectionBytes::Result KLPipeConnectionBytes::Take(qint64 bytes, bool small)
{
    qint64 mine = m_held.load();
    do
    {
        if (mine + bytes > m_budget.m_share)
            return OverShare;
    } while (!m_held.compare_exchange_weak(mine, mine + bytes));
    // Others' frames leave the reserved room, and large ones the kept room
    // too, so that a reserved connection always finds the reserved room free
    // of them.
    qint64 bound = m_budget.m_total;
    if (!m_reserved)
        bound -= m_budget.m_reserved + (small && mine + bytes <= m_budget.m_keptShare ? 0 : m_budget.m_kept);
    qint64 all = m_budget.m_held.load();
    do
    {
        if (all + bytes > bound)
        {
            m_held -= bytes;
            return OverTotal;
        }
    } while (!m_budget.m_held.compare_exchange_weak(all, all + bytes));
    return Taken;
}

void KLPipeConnectionBytes::Give(qint64 bytes)
{
    m_budget.m_held -= bytes;
    m_held -= bytes;
}

KLPipeFrameBytes::~KLPipeFrameBytes()
{
    if (m_completed)
        --m_connection->m_messages;
    GiveBack();
    // The frame's buffer and its message's copies have gone before the last
    // hold does.
    if (m_received >= returnedFrameBytes)
    {
        malloc_trim(0);
        ++pipeHeapReturns;
    }
}

void KLPipeFrameBytes::Completed()
{
    if (!m_completed)
        ++m_connection->m_messages;
    m_completed = true;
}

int KLPipeFrameBytes::HeapReturns()
{
    return pipeHeapReturns;
}

KLPipeConnectionBytes::Result KLPipeFrameBytes::Grow(qint64 bytes)
{
    const KLPipeConnectionBytes::Result result = m_connection->Take(bytes, m_small);
    if (result == KLPipeConnectionBytes::Taken)
        m_bytes += bytes;
    return result;
}

KLPipeConnectionBytes::Result KLPipeFrameBytes::Admit(qint64 length)
{
    KLPipeBudget& budget = m_connection->m_budget;
    QMutexLocker locker(&budget.m_lineLock);
    // A frame over its connection's share waits for that connection's own
    // messages, not for others: it keeps no one waiting behind it.
    if (m_connection->Held() - m_bytes + length > budget.m_share)
        return KLPipeConnectionBytes::OverShare;
    // Whether first in line or not, a frame takes what it lacks once that
    // fits: only the first is given room back, so the others fit only in
    // room that nobody waits for.
    m_length = length;
    const KLPipeConnectionBytes::Result result = Grow(length - m_bytes);
    QList<KLPipeFrameBytes*>& line = budget.m_lines[m_connection->m_reserved];
    if (result == KLPipeConnectionBytes::Taken && m_inLine)
    {
        line.removeOne(this);
        m_inLine = false;
    }
    else if (result == KLPipeConnectionBytes::OverTotal && !m_inLine)
    {
        line.append(this);
        m_inLine = true;
    }
    return result;
}

void KLPipeFrameBytes::GiveBack()
{
    if (m_small)
    {
        m_connection->Give(m_bytes);
        return;
    }
    KLPipeBudget& budget = m_connection->m_budget;
    QMutexLocker locker(&budget.m_lineLock);
    QList<KLPipeFrameBytes*>& line = budget.m_lines[m_connection->m_reserved];
    if (m_inLine)
        line.removeOne(this);
    qint64 left = m_bytes;
    if (!line.isEmpty())
    {
        // Handed over, the bytes stay counted in the bound of all.
        KLPipeFrameBytes* first = line.first();
        const qint64 handed = qMin(left, first->m_length - first->m_bytes);
        first->m_bytes += handed;
        first->m_connection->m_held += handed;
        m_connection->m_held -= handed;
        left -= handed;
    }
    m_connection->Give(left);
}
