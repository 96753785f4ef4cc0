/*
 * Runs a job directly on the calling thread, or behind a progress prompt that the owner's signals
 * feed. The prompt is built first, then connected, then executed, so that no report of the job is
 * missed.
 */
#include "VNPromptedRun.h"

#include "KLLog.h"
#include "KLOperationProgress.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <memory>

namespace VNPromptedRun
{
bool CanPrompt(const QObject* owner)
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && owner->thread() == application->thread() && QThread::currentThread() == owner->thread();
}

void Run(const Owner& owner, bool withPrompt, const std::function<KLOperationProgress*()>& makePrompt,
         const std::function<void()>& job)
{
    if (!withPrompt)
    {
        job();
        return;
    }
    if (!CanPrompt(owner.object))
    {
        KL_LOG_ERROR(owner.logSource, owner.promptError);
        job();
        return;
    }
    const std::unique_ptr<KLOperationProgress> prompt(makePrompt());
    QObject* object = owner.object;
    if (owner.writer)
    {
        // The owner is known only as a QObject, so the signals are connected by name: a misspelt
        // one fails at run time, not when compiling.
        QObject::connect(object, SIGNAL(WriteProgressRangeChanged(int, int)), prompt.get(),
                         SLOT(SetProgressRange(int, int)));
        QObject::connect(object, SIGNAL(WriteProgressChanged(int)), prompt.get(), SLOT(SetProgressPos(int)));
    }
    else
    {
        QObject::connect(object, SIGNAL(ReadProgressRangeChanged(int, int)), prompt.get(),
                         SLOT(SetProgressRange(int, int)));
        QObject::connect(object, SIGNAL(ReadProgressChanged(int)), prompt.get(), SLOT(SetProgressPos(int)));
    }
    QObject::connect(object, SIGNAL(ProgressStageChanged(QString)), prompt.get(), SLOT(SetProgressLabel(QString)));
    // A result of 0 counts as a cancel. The wait below follows in either case, because the prompt
    // is destroyed when this function returns.
    if (prompt->Execute() == 0)
        owner.cancel();
    prompt->WaitForFinished();
}
} // namespace VNPromptedRun
