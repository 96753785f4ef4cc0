#pragma once
// The image size dialog's change: the resolution, and when asked for, every
// layer, every mask, every path and the canvas scaled by the ratio of the new
// to the old size; a text layer is drawn anew through its transformation
// scaled with the canvas, as the other canvas changes draw it. Redo drops the
// selection and scales the document's current pixels; undo puts back what
// ImageSizeCommandData kept.
// A resampling change raises the document state by one on redo and lowers it
// on undo; a change of the resolution alone leaves the state. A redo stopped
// by an exception first puts the document back as the data kept it, then
// passes the exception on.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT ImageSizeCommand : public KeloCommand
{
public:
    explicit ImageSizeCommand(KLDocumentInterface* document);
    ~ImageSizeCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
};
