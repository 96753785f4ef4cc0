#pragma once
// One pool of interchangeable readers that background tasks borrow and give
// back from any thread. The free readers are a stack (the reader given back
// last is lent next); a semaphore counts the permits to take one, and a mutex
// guards the lists. A reader can leave the pool at any time: when it can come
// back, the pool first waits until every lent reader is back; one that cannot
// (it was destroyed) is forgotten at once, without waiting.

#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QSet>
#include <QtCore/QVector>
#include <QtCore/QWaitCondition>

class QObject;

class VNReadersPool
{
public:
    VNReadersPool() = default;

    // Adds a new free reader.
    void Push(QObject* reader);
    // Lends a free reader, waiting while all are lent out; null once the pool
    // owns no reader.
    QObject* Acquire();
    // Gives a lent reader back; a reader that is not lent from here is ignored.
    void Release(QObject* reader);
    // Takes the reader out of the pool. With canComeBack, first waits until
    // every lent reader is given back; otherwise drops it at once.
    void Remove(QObject* reader, bool canComeBack);
    // Waits for a free reader and names it without lending it; null once the
    // pool owns no reader.
    QObject* WaitForFreeReader();

private:
    Q_DISABLE_COPY(VNReadersPool)

    QVector<QObject*> m_free;
    QSemaphore m_permits;
    mutable QMutex m_mutex;
    int m_owned = 0;
    QSet<QObject*> m_lent;
    // Permits in the semaphore that no free reader stands behind: left by
    // readers that left while free, and the wake-up of an emptied pool. A
    // borrower that draws one finds no reader and tries again.
    int m_surplus = 0;
    QWaitCondition m_returned;
};
