#pragma once
// A free transformation of the selection mask. Every redo, the push's
// included, resamples the stored mask (TransformSelectionCommandData) anew
// and cuts it to its selected pixels; undo puts the stored mask back. Each
// redo raises the document state by one and each undo lowers it.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT TransformSelectionCommand : public KeloCommand
{
public:
    explicit TransformSelectionCommand(KLDocumentInterface* document);
    ~TransformSelectionCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
};
