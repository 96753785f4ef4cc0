#pragma once
// A delayed change of an adjustment layer's parameters
// (AdjustmentChangeCommandData). It raises the document state when it
// becomes the stack's delayed command and, at the commit, takes the session
// data of the layer's adjustment as the new parameters and lowers the state
// again; redo and undo hand the adjustment the new or previous parameters,
// move the state by one and recompose the whole document.
// Without a document or with data of another class each step only logs.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT AdjustmentChangeCommand : public KeloCommand
{
public:
    explicit AdjustmentChangeCommand(KLDocumentInterface* document);
    ~AdjustmentChangeCommand() override;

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
