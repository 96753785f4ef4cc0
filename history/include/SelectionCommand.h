#pragma once
// Combines a vector shape with the document's selection (SelectionCommandData
// holds the shape, the operation and the selection before). Every redo, the
// push's included, combines the shape with the selection the document has at
// that moment; every undo puts back the recorded mask and position. Each redo
// raises the document state by one and each undo lowers it.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT SelectionCommand : public KeloCommand
{
public:
    explicit SelectionCommand(KLDocumentInterface* document);
    ~SelectionCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
};
