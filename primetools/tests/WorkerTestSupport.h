#pragma once
// Waiting for a worker thread of a tool: until it has run everything posted
// to it so far, its work of low priority included.

#include <QtTest/QtTest>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QThread>

#include <atomic>

namespace WorkerTest
{
// An event of the lowest priority posted now comes after everything posted
// before it; true once the worker has reached it.
inline bool WaitForWorker(QThread* worker)
{
    struct Marker : QObject
    {
        bool event(QEvent* event) override
        {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            reached = true;
            return true;
        }
        std::atomic<bool> reached{false};
    };
    auto* marker = new Marker;
    marker->moveToThread(worker);
    QCoreApplication::postEvent(marker, new QEvent(QEvent::User), Qt::LowEventPriority);
    const bool reached = QTest::qWaitFor([marker] { return marker->reached.load(); }, VARNEX_TRY_TIMEOUT_MS);
    marker->deleteLater();
    return reached;
}
} // namespace WorkerTest
