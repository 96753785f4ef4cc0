#pragma once
// Holds a job of the plug-in at one progress report until the test has acted
// on it: the job's thread waits there while the test's thread runs the action
// (a cancel, a click on the prompt), so the action always comes before the
// job can go on, however fast the job or loaded the machine. Every proxy made
// while the gate lives reports to it; only the first report that the choice
// accepts is held. A report on the test's own thread (a run without prompt)
// runs the action there and goes on.

#include "VNProgressProxy.h"
#include "VNProgressProxyHook.h"

#include <QtCore/QObject>
#include <QtCore/QSemaphore>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <utility>

namespace ImageFilesTest
{
class ProgressGate : public QObject
{
public:
    // A stage report names its stage; a position report has none.
    struct Report
    {
        bool isStage;
        QString stage;
        int position;
    };
    using Choice = std::function<bool(const Report& report)>;

    ProgressGate(Choice choice, std::function<void()> action)
        : m_choice(std::move(choice))
        , m_action(std::move(action))
    {
        VNProgressProxyHook::SetWatcher([this](VNProgressProxy* proxy) {
            QObject::connect(proxy, &VNProgressProxy::StageChanged,
                             [this](const QString& stage) { Reached({true, stage, -1}); });
            QObject::connect(proxy, &VNProgressProxy::ValueChanged,
                             [this](int position) { Reached({false, QString(), position}); });
        });
    }
    ~ProgressGate() override { VNProgressProxyHook::SetWatcher(nullptr); }
    ProgressGate(const ProgressGate&) = delete;
    ProgressGate& operator=(const ProgressGate&) = delete;

    // The first report of the named stage.
    static Choice AtStage(const QString& stage)
    {
        return [stage](const Report& report) { return report.isStage && report.stage == stage; };
    }
    // The first position report that the test accepts (by default, the first one).
    static Choice AtPosition(std::function<bool(int position)> accept = [](int) { return true; })
    {
        return [accept](const Report& report) { return !report.isStage && accept(report.position); };
    }

    // Whether the action has run.
    bool Acted() const { return m_acted; }

private:
    // On the job's thread.
    void Reached(const Report& report)
    {
        if (!m_choice(report) || m_taken.exchange(true))
            return;
        if (QThread::currentThread() == thread())
            return Act();
        QSemaphore released;
        QMetaObject::invokeMethod(
            this,
            [this, &released] {
                Act();
                released.release();
            },
            Qt::QueuedConnection);
        released.acquire();
    }

    void Act()
    {
        m_action();
        m_acted = true;
    }

    const Choice m_choice;
    const std::function<void()> m_action;
    std::atomic<bool> m_taken{false};
    bool m_acted = false;
};
} // namespace ImageFilesTest
