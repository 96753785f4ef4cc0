#include "VNReadersPool.h"

#include <QtCore/QMutexLocker>

void VNReadersPool::Push(QObject* reader)
{
    {
        QMutexLocker lock(&m_mutex);
        m_free.push_back(reader);
        ++m_owned;
    }
    m_permits.release();
}

QObject* VNReadersPool::Acquire()
{
    for (;;)
    {
        {
            QMutexLocker lock(&m_mutex);
            if (m_owned == 0)
                return nullptr;
        }
        m_permits.acquire();
        QMutexLocker lock(&m_mutex);
        if (!m_free.isEmpty())
        {
            QObject* reader = m_free.takeLast();
            m_lent.insert(reader);
            return reader;
        }
        --m_surplus;
        if (m_owned == 0)
        {
            // Pass the wake-up on to the next waiting borrower.
            ++m_surplus;
            m_permits.release();
            return nullptr;
        }
    }
}

void VNReadersPool::Release(QObject* reader)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_lent.remove(reader))
            return;
        m_free.push_back(reader);
        m_returned.wakeAll();
    }
    m_permits.release();
}

void VNReadersPool::Remove(QObject* reader, bool canComeBack)
{
    QMutexLocker lock(&m_mutex);
    // Readers that cannot come back were dropped from the lent ones when they
    // left, so this waits only for readers that will return.
    while (canComeBack && !m_lent.isEmpty())
        m_returned.wait(&m_mutex);
    if (m_free.removeOne(reader))
        ++m_surplus;
    else if (!m_lent.remove(reader))
        return;
    if (--m_owned == 0)
    {
        // Borrowers waiting on an empty pool must not wait for ever.
        ++m_surplus;
        m_permits.release();
    }
}

QObject* VNReadersPool::WaitForFreeReader()
{
    QObject* reader = Acquire();
    if (reader)
        Release(reader);
    return reader;
}
