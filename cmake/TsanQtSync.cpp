// Linked first into the test programs of a ThreadSanitizer build. Qt is not
// built with the sanitizer: its mutexes, read-write locks, semaphores, wait
// conditions, futures, map engines, event queues and thread joins order threads through
// futexes the sanitizer never sees, so every hand-over of ours through them
// would be reported as a race. These definitions stand in
// for Qt's exported ones (the program's own definitions come first in symbol
// lookup; Qt's calls inside its own library stay bound to Qt), tell the
// sanitizer what the call orders, and call Qt's.

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFutureInterface>
#include <QtCore/QMutex>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace QtConcurrent
{
class ThreadEngineBase;
}

extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);

namespace
{
template <class Function>
Function Next(const char* name)
{
    void* next = dlsym(RTLD_NEXT, name);
    if (!next)
    {
        std::fprintf(stderr, "TsanQtSync: %s not found\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(next);
}

void Acquire(const void* object)
{
    __tsan_acquire(const_cast<void*>(object));
}

void Release(const void* object)
{
    __tsan_release(const_cast<void*>(object));
}

// The state that every copy of a future shares: the pointer after the
// interface's virtual table.
const void* FutureState(const QFutureInterfaceBase* future)
{
    return *reinterpret_cast<const void* const*>(reinterpret_cast<const char*>(future) + sizeof(void*));
}

} // namespace

// The mangled names of Qt 5's exported functions, defined with C linkage.
extern "C"
{
// QBasicMutex: the slow paths behind the inline fast paths, whose atomics on
// the mutex's own address the sanitizer sees.
void _ZN11QBasicMutex12lockInternalEv(QBasicMutex* mutex)
{
    static const auto next = Next<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    next(mutex);
    Acquire(mutex);
}

bool _ZN11QBasicMutex12lockInternalEi(QBasicMutex* mutex, int timeout)
{
    static const auto next = Next<bool (*)(QBasicMutex*, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = next(mutex, timeout);
    if (locked)
        Acquire(mutex);
    return locked;
}

void _ZN11QBasicMutex14unlockInternalEv(QBasicMutex* mutex)
{
    static const auto next = Next<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    Release(mutex);
    next(mutex);
}

void _ZN6QMutex4lockEv(QMutex* mutex)
{
    static const auto next = Next<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    next(mutex);
    Acquire(mutex);
}

bool _ZN6QMutex7tryLockEi(QMutex* mutex, int timeout)
{
    static const auto next = Next<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = next(mutex, timeout);
    if (locked)
        Acquire(mutex);
    return locked;
}

void _ZN6QMutex6unlockEv(QMutex* mutex)
{
    static const auto next = Next<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    Release(mutex);
    next(mutex);
}

// QReadWriteLock: every lock acquires and every unlock releases.
void _ZN14QReadWriteLock11lockForReadEv(QReadWriteLock* lock)
{
    static const auto next = Next<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock11lockForReadEv");
    next(lock);
    Acquire(lock);
}

void _ZN14QReadWriteLock12lockForWriteEv(QReadWriteLock* lock)
{
    static const auto next = Next<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock12lockForWriteEv");
    next(lock);
    Acquire(lock);
}

bool _ZN14QReadWriteLock14tryLockForReadEv(QReadWriteLock* lock)
{
    static const auto next = Next<bool (*)(QReadWriteLock*)>("_ZN14QReadWriteLock14tryLockForReadEv");
    const bool locked = next(lock);
    if (locked)
        Acquire(lock);
    return locked;
}

bool _ZN14QReadWriteLock14tryLockForReadEi(QReadWriteLock* lock, int timeout)
{
    static const auto next = Next<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    const bool locked = next(lock, timeout);
    if (locked)
        Acquire(lock);
    return locked;
}

bool _ZN14QReadWriteLock15tryLockForWriteEv(QReadWriteLock* lock)
{
    static const auto next = Next<bool (*)(QReadWriteLock*)>("_ZN14QReadWriteLock15tryLockForWriteEv");
    const bool locked = next(lock);
    if (locked)
        Acquire(lock);
    return locked;
}

bool _ZN14QReadWriteLock15tryLockForWriteEi(QReadWriteLock* lock, int timeout)
{
    static const auto next = Next<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool locked = next(lock, timeout);
    if (locked)
        Acquire(lock);
    return locked;
}

void _ZN14QReadWriteLock6unlockEv(QReadWriteLock* lock)
{
    static const auto next = Next<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock6unlockEv");
    Release(lock);
    next(lock);
}

// QSemaphore: a release orders what came before it for the one who acquires.
void _ZN10QSemaphore7acquireEi(QSemaphore* semaphore, int n)
{
    static const auto next = Next<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7acquireEi");
    next(semaphore, n);
    Acquire(semaphore);
}

bool _ZN10QSemaphore10tryAcquireEi(QSemaphore* semaphore, int n)
{
    static const auto next = Next<bool (*)(QSemaphore*, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool taken = next(semaphore, n);
    if (taken)
        Acquire(semaphore);
    return taken;
}

bool _ZN10QSemaphore10tryAcquireEii(QSemaphore* semaphore, int n, int timeout)
{
    static const auto next = Next<bool (*)(QSemaphore*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool taken = next(semaphore, n, timeout);
    if (taken)
        Acquire(semaphore);
    return taken;
}

void _ZN10QSemaphore7releaseEi(QSemaphore* semaphore, int n)
{
    static const auto next = Next<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7releaseEi");
    Release(semaphore);
    next(semaphore, n);
}

// QWaitCondition: the wait gives the lock back and takes it again inside Qt,
// and a wake orders what came before it for the woken thread.
void _ZN14QWaitCondition7wakeOneEv(QWaitCondition* condition)
{
    static const auto next = Next<void (*)(QWaitCondition*)>("_ZN14QWaitCondition7wakeOneEv");
    Release(condition);
    next(condition);
}

void _ZN14QWaitCondition7wakeAllEv(QWaitCondition* condition)
{
    static const auto next = Next<void (*)(QWaitCondition*)>("_ZN14QWaitCondition7wakeAllEv");
    Release(condition);
    next(condition);
}

bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(QWaitCondition* condition, QMutex* mutex,
                                                       QDeadlineTimer deadline)
{
    static const auto next = Next<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    Release(mutex);
    const bool woken = next(condition, mutex, deadline);
    Acquire(mutex);
    Acquire(condition);
    return woken;
}

bool _ZN14QWaitCondition4waitEP6QMutexm(QWaitCondition* condition, QMutex* mutex, unsigned long time)
{
    static const auto next =
        Next<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    Release(mutex);
    const bool woken = next(condition, mutex, time);
    Acquire(mutex);
    Acquire(condition);
    return woken;
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer(QWaitCondition* condition, QReadWriteLock* lock,
                                                                QDeadlineTimer deadline)
{
    static const auto next = Next<bool (*)(QWaitCondition*, QReadWriteLock*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    Release(lock);
    const bool woken = next(condition, lock, deadline);
    Acquire(lock);
    Acquire(condition);
    return woken;
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLockm(QWaitCondition* condition, QReadWriteLock* lock,
                                                 unsigned long time)
{
    static const auto next = Next<bool (*)(QWaitCondition*, QReadWriteLock*, unsigned long)>(
        "_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    Release(lock);
    const bool woken = next(condition, lock, time);
    Acquire(lock);
    Acquire(condition);
    return woken;
}

// A task of QtConcurrent::run: what was stored before the start is the task's
// when it asks whether it was cancelled on the pool thread, and what it did
// is the waiter's once it has finished.
void _ZN20QFutureInterfaceBase13reportStartedEv(QFutureInterfaceBase* future)
{
    static const auto next = Next<void (*)(QFutureInterfaceBase*)>("_ZN20QFutureInterfaceBase13reportStartedEv");
    Release(FutureState(future));
    next(future);
}

bool _ZNK20QFutureInterfaceBase10isCanceledEv(const QFutureInterfaceBase* future)
{
    static const auto next = Next<bool (*)(const QFutureInterfaceBase*)>("_ZNK20QFutureInterfaceBase10isCanceledEv");
    Acquire(FutureState(future));
    return next(future);
}

void _ZN20QFutureInterfaceBase14reportFinishedEv(QFutureInterfaceBase* future)
{
    static const auto next = Next<void (*)(QFutureInterfaceBase*)>("_ZN20QFutureInterfaceBase14reportFinishedEv");
    Release(FutureState(future));
    next(future);
}

void _ZN20QFutureInterfaceBase15waitForFinishedEv(QFutureInterfaceBase* future)
{
    static const auto next = Next<void (*)(QFutureInterfaceBase*)>("_ZN20QFutureInterfaceBase15waitForFinishedEv");
    next(future);
    Acquire(FutureState(future));
}

bool _ZNK20QFutureInterfaceBase10isFinishedEv(const QFutureInterfaceBase* future)
{
    static const auto next = Next<bool (*)(const QFutureInterfaceBase*)>("_ZNK20QFutureInterfaceBase10isFinishedEv");
    const bool finished = next(future);
    if (finished)
        Acquire(FutureState(future));
    return finished;
}

// QtConcurrent's map engines: the threads that run an engine start after
// what its starter did, and the blocking starter goes on after all of them.
void _ZN12QtConcurrent16ThreadEngineBase13startBlockingEv(QtConcurrent::ThreadEngineBase* engine)
{
    static const auto next =
        Next<void (*)(QtConcurrent::ThreadEngineBase*)>("_ZN12QtConcurrent16ThreadEngineBase13startBlockingEv");
    Release(engine);
    next(engine);
    Acquire(engine);
}

void _ZN12QtConcurrent16ThreadEngineBase3runEv(QtConcurrent::ThreadEngineBase* engine)
{
    static const auto next =
        Next<void (*)(QtConcurrent::ThreadEngineBase*)>("_ZN12QtConcurrent16ThreadEngineBase3runEv");
    Acquire(engine);
    next(engine);
    Release(engine);
}

// Posted events: what the poster did before is the receiver's when the event
// is delivered (in QObject::event, reached through the receiver's own
// virtual table).
void _ZN16QCoreApplication9postEventEP7QObjectP6QEventi(QObject* receiver, QEvent* event, int priority)
{
    static const auto next =
        Next<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    Release(event);
    next(receiver, event, priority);
}

bool _ZN7QObject5eventEP6QEvent(QObject* object, QEvent* event)
{
    static const auto next = Next<bool (*)(QObject*, QEvent*)>("_ZN7QObject5eventEP6QEvent");
    Acquire(event);
    return next(object, event);
}

// A thread's end: the run of a thread class of ours that keeps QThread's own
// run (reached through the class's virtual table) comes before a wait that
// sees the thread finished.
void _ZN7QThread3runEv(QThread* thread)
{
    static const auto next = Next<void (*)(QThread*)>("_ZN7QThread3runEv");
    next(thread);
    Release(thread);
}

bool _ZN7QThread4waitE14QDeadlineTimer(QThread* thread, QDeadlineTimer deadline)
{
    static const auto next = Next<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = next(thread, deadline);
    if (finished)
        Acquire(thread);
    return finished;
}

bool _ZN7QThread4waitEm(QThread* thread, unsigned long time)
{
    static const auto next = Next<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool finished = next(thread, time);
    if (finished)
        Acquire(thread);
    return finished;
}

bool _ZNK7QThread10isFinishedEv(const QThread* thread)
{
    static const auto next = Next<bool (*)(const QThread*)>("_ZNK7QThread10isFinishedEv");
    const bool finished = next(thread);
    if (finished)
        Acquire(thread);
    return finished;
}
}
