#pragma once
// Combines a ready mask with the document's selection (MWSelectionCommandData
// holds the new mask and the selection before). Created with perform false by
// a caller that has already put the new selection into the document: the
// first redo then only marks the command as done. It never changes the
// document state.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT MWSelectionCommand : public KeloCommand
{
public:
    MWSelectionCommand(KLDocumentInterface* document, bool perform);
    ~MWSelectionCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
    bool m_perform;
};
