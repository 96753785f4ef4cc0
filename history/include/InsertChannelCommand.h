#pragma once
// The insertion of one extra channel, empty or holding a copy of the
// selection mask where the mask lies. Every redo, the push's included,
// inserts it at the stored index and raises the document state by one;
// every undo deletes the channel at that index and lowers the state.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT InsertChannelCommand : public KeloCommand
{
public:
    explicit InsertChannelCommand(KLDocumentInterface* document);
    ~InsertChannelCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
};
