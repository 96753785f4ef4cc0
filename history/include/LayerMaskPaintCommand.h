#pragma once
// The undo step of a change to the pixels of one layer's mask, the twin of
// LayerPaintCommand on the mask image. Its data is a
// LayerMaskPaintCommandData; area that the mask gains is filled by its type.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT LayerMaskPaintCommand : public KeloCommand
{
public:
    // repaint false: the caller has already changed the mask, so the first
    // redo only announces the change.
    LayerMaskPaintCommand(KLDocumentInterface* document, bool repaint);
    ~LayerMaskPaintCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    KLDocumentInterface* m_document;
    bool m_repaint;
};
