#pragma once
// Gives a layer the mask its LayerMaskCreateCommandData holds, at the stored
// offset and with the stored type flag; undo removes the layer's mask. Redo
// raises the document state by one and undo lowers it. The layers panel's
// selection is left alone.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;
class KLDocumentModel;

class HISTORY_EXPORT LayerMaskCreateCommand : public KeloCommand
{
public:
    // flag is kept and not consulted (every creator passes true); the layers
    // model is kept and not used by either step.
    LayerMaskCreateCommand(KLDocumentInterface* document, bool flag, KLDocumentModel* model);
    ~LayerMaskCreateCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    KLDocumentInterface* m_document;
    bool m_flag;
    KLDocumentModel* m_model;
};
