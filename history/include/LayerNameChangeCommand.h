#pragma once
// Renames one layer (LayerNameChangeCommandData): redo gives it the new name
// and raises the document state by one, undo gives back the old name and
// lowers it.
// Without a document or with data of another class each step only logs.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT LayerNameChangeCommand : public KeloCommand
{
public:
    explicit LayerNameChangeCommand(KLDocumentInterface* document);
    ~LayerNameChangeCommand() override;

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
