/*
 * Keeps one watcher for the whole process behind a mutex and passes it each proxy that Made
 * receives.
 */
#include "VNProgressProxyHook.h"

#include <QtCore/QMutex>

namespace VNProgressProxyHook
{
namespace
{
QMutex& ProxyHookLock()
{
    static QMutex lock;
    return lock;
}

Watcher& ProxyHookWatcher()
{
    static Watcher watcher;
    return watcher;
}
} // namespace

void SetWatcher(const Watcher& watcher)
{
    QMutexLocker locker(&ProxyHookLock());
    ProxyHookWatcher() = watcher;
}

void Made(VNProgressProxy* proxy)
{
    // Called as a copy after the lock is released, so a watcher may block or call SetWatcher
    // without a deadlock.
    Watcher watcher;
    {
        QMutexLocker locker(&ProxyHookLock());
        watcher = ProxyHookWatcher();
    }
    if (watcher)
        watcher(proxy);
}
} // namespace VNProgressProxyHook
