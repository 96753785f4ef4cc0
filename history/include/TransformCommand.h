#pragma once
// A free transformation of layers' images (raster layers, and text layers
// through their text transformation) or of their masks. Every redo, the
// push's included, resamples the stored images (TransformCommandData) anew;
// undo puts them back. Each redo raises the document state by one and each
// undo lowers it. A redo stopped by an exception first puts back what it had
// changed, then passes the exception on.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT TransformCommand : public KeloCommand
{
public:
    TransformCommand(KLDocumentInterface* document, bool masks);
    ~TransformCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
    bool m_masks;
};
