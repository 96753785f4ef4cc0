#pragma once
// One editing pass over a text layer (TextLayerChangeCommandData), pushed as
// the stack's delayed command: it raises the document state when it becomes
// pending; at the commit it reads the layer's properties as the redo values
// and lowers the state again. Redo and undo set all eleven properties from
// their side of the data, move the state by one and render the layer again.
// Without a document, with data of another class, with no layer id or a
// layer that is not a text layer each step only logs.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT TextLayerChangeCommand : public KeloCommand
{
public:
    explicit TextLayerChangeCommand(KLDocumentInterface* document);
    ~TextLayerChangeCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    void EndTransaction(KeloCommandData* data) override;
    void BeginTransaction() override;
    void Apply(KeloCommandData* data, bool redo);

    KLDocumentInterface* m_document;
};
