/*
 * Keeps a helper pool setting for each thread: a scope installs a pool and restores the previous
 * one when it ends, so scopes can nest.
 */
#include "KLHelperPool.h"

#include <QtCore/QThreadPool>

namespace
{
// Null pool: the global one.
thread_local KLHelperPool helperPool;
} // namespace

KLHelperPool KLCurrentHelperPool()
{
    KLHelperPool current = helperPool;
    if (!current.pool)
        current.pool = QThreadPool::globalInstance();
    return current;
}

KLHelperPoolScope::KLHelperPoolScope(const KLHelperPool& pool)
    : m_previous(helperPool)
{
    helperPool = pool;
}

KLHelperPoolScope::~KLHelperPoolScope()
{
    helperPool = m_previous;
}
