#pragma once
// Adds one raster or text layer at the index its LayerCreateCommandData
// holds; undo deletes the layer at that index. Redo raises the document
// state by one and undo lowers it; both keep the layers panel's selection
// through the data. A raster layer is created empty; a text layer gets the
// data's text settings, its image and the identity transformation.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT LayerCreateCommand : public KeloCommand
{
public:
    // flag is kept and not consulted (every creator passes true).
    LayerCreateCommand(KLDocumentInterface* document, bool flag);
    ~LayerCreateCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    KLDocumentInterface* m_document;
    bool m_flag;
};
