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

void KeloPendingStep::Settle()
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
    const Step step = Take();
    try
    {
        step(data);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kPendingStepPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kPendingStepPath);
    }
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

KeloPendingStep::Step KeloPendingStep::Take()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    Step step = std::move(m_step);
    m_step = nullptr;
    m_id = -1;
    return step;
}
