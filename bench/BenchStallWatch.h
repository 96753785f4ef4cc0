#pragma once
// The longest stall of the GUI thread during a gesture: a timer of a short
// interval ticks on the thread's event loop, and the longest gap between two
// ticks (or from the last tick to the end of the watch), less the interval,
// is the longest time the loop could not run. A gesture that blocks the
// thread in one piece stalls it for as long as it runs.

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <algorithm>

class BenchStallWatch
{
public:
    explicit BenchStallWatch(int intervalMs = 5)
        : m_interval(intervalMs)
    {
        m_timer.setInterval(intervalMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    BenchStallWatch(const BenchStallWatch&) = delete;
    BenchStallWatch& operator=(const BenchStallWatch&) = delete;

    void Start()
    {
        m_clock.start();
        m_timer.start();
    }
    void Stop()
    {
        Tick();
        m_timer.stop();
    }
    // Over every watch since this object was made.
    double LongestMs() const { return m_longest; }

private:
    void Tick()
    {
        m_longest = std::max(m_longest, double(m_clock.nsecsElapsed()) / 1e6 - m_interval);
        m_clock.restart();
    }

    const int m_interval;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

// Runs gesture with the watch on; what it returns is handed back.
template <class Gesture>
auto BenchWatched(BenchStallWatch& watch, Gesture gesture) -> decltype(gesture())
{
    struct Watching
    {
        BenchStallWatch& watch;
        explicit Watching(BenchStallWatch& w)
            : watch(w)
        {
            watch.Start();
        }
        ~Watching() { watch.Stop(); }
    } watching(watch);
    return gesture();
}
