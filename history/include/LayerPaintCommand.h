#pragma once
// The undo step of a change to the pixels of one raster layer: undo puts the
// old pixels back (shrinking the layer again if the change made it grow), redo
// the new ones (growing it again). Its data is a LayerPaintCommandData; the
// caller sets the text shown in the undo menu.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT LayerPaintCommand : public KeloCommand
{
public:
    // repaint false: the caller has already put the new pixels into the layer,
    // so the first redo only announces the change.
    LayerPaintCommand(KLDocumentInterface* document, bool repaint);
    ~LayerPaintCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    KLDocumentInterface* m_document;
    bool m_repaint;
};
