#pragma once
// The base of every undoable change. The caller attaches the data with
// SetCommandData; at the push the undo stack hands the data to its serializer
// and the command keeps only the id. Every redo and undo borrows the data by
// id, runs the subclass's step with it and gives it back; a step whose data
// must be read back from a large file runs once a worker has read it (see
// KeloUndoStack).

#include "history_export.h"

#include <QtWidgets/QUndoCommand>

class KeloCommandData;
class KeloCommandDataSerializer;
class KeloUndoStack;

class HISTORY_EXPORT KeloCommand : public QUndoCommand
{
public:
    KeloCommand();
    ~KeloCommand() override;
    KeloCommand(const KeloCommand&) = delete;
    KeloCommand& operator=(const KeloCommand&) = delete;

    void undo() override;
    void redo() override;

    // Deletes the data held so far and holds data (which may be null).
    bool SetCommandData(KeloCommandData* data);

    // Run a step directly on data the caller provides, without the serializer.
    void redoExec(KeloCommandData* data);
    void undoExec(KeloCommandData* data);

protected:
    // The subclass's steps. data is what the serializer lent: it may be null
    // or of another class, so each step checks it before acting.
    virtual void UndoExecute(KeloCommandData* data) = 0;
    virtual void RedoExecute(KeloCommandData* data) = 0;

private:
    friend class KeloUndoStack;

    // Called while the command still owns its data, just before the push
    // hands it over: a delayed command fills in the end of its change.
    virtual void EndTransaction(KeloCommandData* data);
    // Called once the command has become the stack's delayed command.
    virtual void BeginTransaction();

    bool SetSerializer(KeloCommandDataSerializer* serializer);

    int m_dataId = -1;
    KeloCommandDataSerializer* m_serializer = nullptr;
    KeloCommandData* m_data = nullptr;
};
