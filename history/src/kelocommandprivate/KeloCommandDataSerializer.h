#pragma once
// Keeps the data of the commands of one undo stack: takes each command's data
// at the push under a new id, lends it back for every redo and undo, and in
// between lets a background job write it once to an undo data file and free
// its payload. Removing an id deletes the data and its file. All operations
// are called on the GUI thread.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <exception>
#include <functional>
#include <memory>

class KeloPendingStep;
class QDir;

class HISTORY_EXPORT KeloCommandDataSerializer : public QObject
{
    Q_OBJECT
public:
    class WorkObject;

    explicit KeloCommandDataSerializer(QObject* parent);
    ~KeloCommandDataSerializer() override;

    // The new entry's id; -1 for null data.
    int AddData(KeloCommandData* data);
    // The entry's data, read back from its file first when it was stored
    // there; null for an id that is not held. After a failed read-back the
    // object is handed out without payload.
    KeloCommandData* GetData(int id);
    // Gives the data back: the job stores it (the first time) and frees it.
    void ReleaseData(int id);
    // Runs step with the entry's data (as GetData lends it) and gives the
    // data back after. Data to be read back from a large file is read on the
    // pool instead, and step runs on this thread once it has arrived, or at
    // once when SettleStep, the next RunStep or the user's next input
    // (a key, a click...) comes first. The data is given back also when step
    // throws. A step that waited for its data and throws, found here before
    // this step runs, is thrown on here unless a failure handler was given
    // for it. While steps are held, nothing runs.
    void RunStep(int id, KeloCommandData::Step which, const std::function<void(KeloCommandData*)>& step);
    // Runs a step that waits for its data now.
    void SettleStep();
    // Whether a step waits for its data.
    bool IsStepPending() const;
    // Hands the exception of the step that waits for its data, should it
    // throw, to failure instead of the log. Nothing when no step waits.
    void SetStepFailure(std::function<void(const std::exception_ptr&)> failure);
    // While held, RunStep runs no step: the undo stack moves its index back
    // over steps that are not to happen again.
    void HoldSteps(bool hold);
    // Deletes the entry with its data and its file; a step of it that waits
    // for its data is dropped.
    void RemoveData(int id);
    // The folder below which new undo data files are made (in the per-user
    // private folder there); refused while any entry exists.
    bool SetTemporaryFolder(const QDir& folder);

private:
    QPointer<WorkObject> m_work;
    std::unique_ptr<KeloPendingStep> m_pending;
    bool m_held = false;
};
