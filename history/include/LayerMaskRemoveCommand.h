#pragma once
// Takes the mask off a layer; undo puts back the mask its
// LayerMaskRemoveCommandData recorded, at its old offset, with its type flag
// and enabled state. Redo raises the document state by one and undo lowers
// it. The layers panel's selection is left alone.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT LayerMaskRemoveCommand : public KeloCommand
{
public:
    // flag is kept and not consulted (every creator passes true).
    LayerMaskRemoveCommand(KLDocumentInterface* document, bool flag);
    ~LayerMaskRemoveCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    KLDocumentInterface* m_document;
    bool m_flag;
};
