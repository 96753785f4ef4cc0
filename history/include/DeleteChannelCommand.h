#pragma once
// The deletion of extra channels. Every redo deletes the stored channels,
// highest index first, and, when the channels panel is left without a
// selection, selects the composite rows; every undo inserts them again at
// their indices with their names, positions and images. Redo raises the
// document state by one and undo lowers it.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;
class QItemSelectionModel;

class HISTORY_EXPORT DeleteChannelCommand : public KeloCommand
{
public:
    // selectionModel: the channels panel's, may be null; neither is owned.
    DeleteChannelCommand(KLDocumentInterface* document, QItemSelectionModel* selectionModel);
    ~DeleteChannelCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
    QItemSelectionModel* m_selectionModel;
};
