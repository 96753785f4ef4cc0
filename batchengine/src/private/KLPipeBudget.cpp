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

KLPipeBudget::KLPipeBudget(qint64 total, qint64 share, qint64 kept, qint64 keptShare)
    : m_total(total)
    , m_share(share)
    , m_kept(kept)
    , m_keptShare(keptShare)
{
}

KLPipeBudget& KLPipeBudget::Process()
{
    static KLPipeBudget budget(KLPipeSession::MaxBufferedBytes, KLPipeSession::MaxConnectionBytes,
                               KLPipeSession::KeptSmallFrameBytes, KLPipeSession::KeptConnectionBytes);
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
    const qint64 bound =
        small && mine + bytes <= m_budget.m_keptShare ? m_budget.m_total : m_budget.m_total - m_budget.m_kept;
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
    if (m_inLine)
    {
        QMutexLocker locker(&m_connection->m_budget.m_lineLock);
        m_connection->m_budget.m_line.removeOne(this);
    }
    m_connection->Give(m_bytes);
    // The frame's buffer and its message's copies have gone before the last
    // hold does.
    if (m_received >= returnedFrameBytes)
    {
        malloc_trim(0);
        ++pipeHeapReturns;
    }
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
    // A frame over its connection's share waits for that connection's own
    // messages, not for others: it keeps no one waiting behind it.
    if (m_connection->Held() + length > budget.m_share)
        return KLPipeConnectionBytes::OverShare;
    QMutexLocker locker(&budget.m_lineLock);
    if (!budget.m_line.isEmpty() && budget.m_line.first() != this)
    {
        if (!m_inLine)
        {
            budget.m_line.append(this);
            m_inLine = true;
        }
        return KLPipeConnectionBytes::OverTotal;
    }
    const KLPipeConnectionBytes::Result result = Grow(length);
    if (result == KLPipeConnectionBytes::Taken && m_inLine)
    {
        budget.m_line.removeFirst();
        m_inLine = false;
    }
    else if (result == KLPipeConnectionBytes::OverTotal && !m_inLine)
    {
        budget.m_line.append(this);
        m_inLine = true;
    }
    return result;
}
