#pragma once
// A step run by the GUI thread's event loop while an operation is under way,
// for the tests of operations that keep that loop running while they work.

#include <QtCore/QTimer>

namespace DuringCallSupport
{
// Runs call with a timer of interval 0 on the GUI thread's event loop: the
// first tick that comes while call is under way runs during, once. True when
// such a tick came, that is when the loop ran during the call.
template <class Call, class During>
bool DuringCall(Call call, During during)
{
    bool inside = false;
    bool came = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!inside || came)
            return;
        came = true;
        timer.stop();
        during();
    });
    timer.start();
    inside = true;
    call();
    inside = false;
    return came;
}
} // namespace DuringCallSupport
