#pragma once
// The prompted run that every reader and writer of the plug-in follows: a job
// runs on the pool behind its prompt when the owner may show dialogs, and
// directly on the calling thread otherwise.

#include <QtCore/QString>

#include <functional>

class KLOperationProgress;
class QObject;

namespace VNPromptedRun
{
struct Owner
{
    QObject* object;
    // Reader or writer: which progress signals feed the prompt.
    bool writer;
    // The log source and message of a prompted call that cannot prompt.
    const char* logSource;
    QString promptError;
    // The owner's own Cancel.
    std::function<void()> cancel;
};

// Whether dialogs may be shown for the owner: it belongs to the
// application's thread and is called there.
bool CanPrompt(const QObject* owner);

// With withPrompt and CanPrompt: the prompt that makePrompt builds runs the
// job (a cancelled dialog cancels the owner), and the run waits for the job.
// With withPrompt only: logged, then job runs here. Otherwise job runs here.
void Run(const Owner& owner, bool withPrompt, const std::function<KLOperationProgress*()>& makePrompt,
         const std::function<void()>& job);
} // namespace VNPromptedRun
