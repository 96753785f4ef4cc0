#include "KeloPendingStep.h"

#include "KLLog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <exception>

namespace
{
const char* const kPendingStepPath = "src\\kelocommandprivate\\KeloPendingStep";

// The events by which the user starts an edit or a command.
bool PendingStepUserAction(QEvent::Type type)
{
    switch (type)
    {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
} // namespace

KeloPendingStep::KeloPendingStep()
{
    connect(&m_read, &QFutureWatcher<KeloCommandData*>::finished, this, &KeloPendingStep::OnRead);
}

KeloPendingStep::~KeloPendingStep()
{
    Cancel(-1);
}

void KeloPendingStep::Start(int id, const QFuture<KeloCommandData*>& data, Step step)
{
    Settle();
    m_id = id;
    m_step = std::move(step);
    m_read.setFuture(data);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void KeloPendingStep::Settle(Unhandled unhandled)
{
    if (!m_step)
        return;
    m_read.waitForFinished();
    KeloCommandData* data = nullptr;
    try
    {
        data = m_read.result();
    }
    catch (...)
    {
        // The step gets no data, and refuses with its own error.
        KL_LOG_UNKNOWN_EXCEPTION(kPendingStepPath);
    }
    // Let go of first: the handler may run steps of its own.
    const std::pair<Step, Failure> taken = Take();
    std::exception_ptr error;
    try
    {
        taken.first(data);
    }
    catch (...)
    {
        error = std::current_exception();
    }
    if (!error)
        return;
    if (taken.second)
        return taken.second(error);
    if (unhandled == Unhandled::Throw)
        std::rethrow_exception(error);
    LogFailure(error, kPendingStepPath);
}

bool KeloPendingStep::LogFailure(const std::exception_ptr& error, const char* path)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(path, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(path);
        return false;
    }
    return true;
}

void KeloPendingStep::OnFailure(Failure failure)
{
    if (m_step)
        m_failure = std::move(failure);
}

void KeloPendingStep::Cancel(int id)
{
    if (!m_step || (id != -1 && id != m_id))
        return;
    m_read.waitForFinished();
    Take();
}

bool KeloPendingStep::IsPending() const
{
    return bool(m_step);
}

bool KeloPendingStep::eventFilter(QObject* watched, QEvent* event)
{
    if (PendingStepUserAction(event->type()))
        Settle();
    return QObject::eventFilter(watched, event);
}

void KeloPendingStep::OnRead()
{
    // A step settled before its read's end was reported is gone already.
    Settle();
}

std::pair<KeloPendingStep::Step, KeloPendingStep::Failure> KeloPendingStep::Take()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    std::pair<Step, Failure> taken(std::move(m_step), std::move(m_failure));
    m_step = nullptr;
    m_failure = nullptr;
    m_id = -1;
    return taken;
}
