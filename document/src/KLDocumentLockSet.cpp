/*
 * Takes up to two shared read-write locks in a fixed order and releases them in reverse, keeping
 * both alive meanwhile.
 */
#include "KLDocumentLockSet.h"

#include <QtCore/QReadWriteLock>

namespace
{
// A null lock is skipped, so a set may hold two, one or none.
void TakeLock(QReadWriteLock* lock, bool write)
{
    if (!lock)
        return;
    if (write)
        lock->lockForWrite();
    else
        lock->lockForRead();
}
} // namespace

KLDocumentLockSet::KLDocumentLockSet(QSharedPointer<QReadWriteLock> first, QSharedPointer<QReadWriteLock> second)
    : m_first(std::move(first))
    , m_second(std::move(second))
{
}

bool KLDocumentLockSet::IsEmpty() const
{
    return !m_first && !m_second;
}

void KLDocumentLockSet::Lock(bool write) const
{
    TakeLock(m_first.data(), write);
    TakeLock(m_second.data(), write);
}

void KLDocumentLockSet::Unlock() const
{
    if (m_second)
        m_second->unlock();
    if (m_first)
        m_first->unlock();
}
