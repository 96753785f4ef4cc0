#pragma once
// The record of a moved copy of selected pixels. Its data is kept and
// written out like every command's, but undo and redo change nothing.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT SelectionCopyMoveCommand : public KeloCommand
{
public:
    explicit SelectionCopyMoveCommand(KLDocumentInterface* document);
    ~SelectionCopyMoveCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;
    // data when it is the copy-move data, else null.
    static KeloCommandData* data_cast(KeloCommandData* data);

    KLDocumentInterface* m_document;
};
