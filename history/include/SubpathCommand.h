#pragma once
// Inserting, changing and removing one subpath of a path of the document's
// paths model; the class of the data (SubpathCommandData.h) says which.
// Every redo, the push's included, makes the change and every undo reverts
// it; with data of any class, redo raises the document state by one and
// undo lowers it. Null data changes nothing.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT SubpathCommand : public KeloCommand
{
public:
    explicit SubpathCommand(KLDocumentInterface* document);
    ~SubpathCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
};
