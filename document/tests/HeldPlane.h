#pragma once
// Holds the picture below an adjustment layer under its own lock on a thread
// of its own, for reading as the adjustment's histogram does or for writing,
// while the test's thread runs an operation on the document. The holder gives
// the lock back only once the test's thread sleeps: either the operation waits
// for the plane, or it went through without waiting and the thread waits for
// the holder to end. What the holder does just before giving the lock back
// tells the two apart: a picture it writes then is what an operation that
// waited reads, and a picture it reads then is what it held all along unless
// the operation wrote without waiting.

#include "KLDocumentInterface.h"

#include <QtCore/QFile>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

namespace HeldPlane
{
using Image = KLDocumentInterface::Image;

// Whether the thread of this process with the given id sleeps (waits on a
// lock, a condition or a join), from its state in /proc.
inline bool Sleeps(pid_t thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state follows the command name, which is in parentheses.
    const int state = line.lastIndexOf(')') + 2;
    return state > 1 && state < line.size() && (line[state] == 'S' || line[state] == 'D');
}

// Runs operation on this thread while another holds the plane of the
// adjustment layer at index, for writing when write is set; atRelease runs on
// the holder with the plane, the lock still held, once this thread sleeps.
inline void Run(KLDocumentInterface* document, uint index, bool write, const std::function<void(Image&)>& atRelease,
                const std::function<void()>& operation)
{
    KLSharedImage<Image>* plane = document->GetAdjustmentImage(index);
    const pid_t caller = gettid();
    std::promise<void> held;
    std::atomic<bool> started{false};
    std::thread holder([&] {
        if (write)
            plane->LockForWrite();
        else
            plane->LockForRead();
        held.set_value();
        while (!started.load() || !Sleeps(caller))
            std::this_thread::yield();
        atRelease(*plane);
        plane->Unlock();
    });
    held.get_future().wait();
    started = true;
    operation();
    holder.join();
}
} // namespace HeldPlane
