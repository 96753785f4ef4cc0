#pragma once
// A delayed change of one layer's blend mode (ChangeBlendModeCommandData). It
// raises the document state when it becomes the stack's delayed command and,
// at the commit, takes the layer's mode as the new one and lowers the state
// again; redo and undo set the new or old mode and move the state by one.
// Without a document or with data of another class each step only logs.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT ChangeBlendCommand : public KeloCommand
{
public:
    explicit ChangeBlendCommand(KLDocumentInterface* document);
    ~ChangeBlendCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    void EndTransaction(KeloCommandData* data) override;
    void BeginTransaction() override;
    // The step of redo (new value, state + 1) or undo (old value, state - 1).
    void Apply(KeloCommandData* data, bool redo);

    KLDocumentInterface* m_document;
};
