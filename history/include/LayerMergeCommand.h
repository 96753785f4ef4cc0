#pragma once
// Merges saved layers into one new raster layer, "Merged Layer"
// (LayerMergeCommandData): redo deletes the layers saved for deletion
// (highest index first) and inserts the merged layer at the lowest saved
// index; undo deletes the merged layer and builds the deleted layers again
// (lowest index first). Both keep the layers panel's selection through the
// data; redo raises the document state by one and undo lowers it. Without
// a document ("Wrong document."), with data of another class ("Error input
// data.") or without a merged layer to insert ("Error to get data.") a step
// only logs and changes nothing.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT LayerMergeCommand : public KeloCommand
{
public:
    // flag is kept and never consulted.
    LayerMergeCommand(KLDocumentInterface* document, bool flag);
    ~LayerMergeCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    KLDocumentInterface* m_document;
    bool m_flag;
};
