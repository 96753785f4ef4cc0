#include "KLPipeBudget.h"

#include "KLPipeSession.h"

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
    m_connection->Give(m_bytes);
}

KLPipeConnectionBytes::Result KLPipeFrameBytes::Grow(qint64 bytes)
{
    const KLPipeConnectionBytes::Result result = m_connection->Take(bytes, m_small);
    if (result == KLPipeConnectionBytes::Taken)
        m_bytes += bytes;
    return result;
}
