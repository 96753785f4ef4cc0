#pragma once
// One move by a whole-pixel offset of layers, layer masks, the
// transformation of moved text layers and the selection. Callers that have
// already moved everything live build it with perform false: its first redo
// only counts the change. Every later redo moves by the offset and every
// undo moves back; each redo raises the document state by one and each undo
// lowers it.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT MoveCommand : public KeloCommand
{
public:
    MoveCommand(KLDocumentInterface* document, bool perform);
    ~MoveCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
    bool m_perform;
};
