#pragma once
// Replaces the canvas by a transformed and resized one (CropCommandData
// holds the transformation, the new size and the snapshots for undo). Every
// redo maps each layer image, layer mask and path through the
// transformation, sets the new canvas size and, unless told to keep them,
// cuts layers and masks to the new canvas; undo puts back the old canvas
// size, the stored pixels and positions and the paths. Each redo raises the
// document state by one and each undo lowers it. A redo stopped by an
// exception first puts back what it had changed, then passes it on.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT CropCommand : public KeloCommand
{
public:
    explicit CropCommand(KLDocumentInterface* document);
    ~CropCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
};
