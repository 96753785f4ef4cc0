#pragma once
// The drag of the selection with the move tool: the mask moves, its content
// stays. The tool gives the command to the undo stack as its delayed command
// when the drag begins (the document counts as changed from then on) and
// moves the selection live; when the stack pushes it, the command records
// where the selection ended. Undo and redo move the selection between the
// two positions, lowering and raising the document state by one.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT SelectionMoveCommand : public KeloCommand
{
public:
    explicit SelectionMoveCommand(KLDocumentInterface* document);
    ~SelectionMoveCommand() override;

    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;
    // The selection's current position becomes the redo position.
    void EndTransaction(KeloCommandData* data) override;
    void BeginTransaction() override;

private:
    KLDocumentInterface* m_document;
};
