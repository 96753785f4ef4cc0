#pragma once
// Replaces the whole pixel content and the position of one layer's mask and
// puts the previous ones back on undo. Its data is a KLChangeRasterData.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT KLChangeMaskRasterCommand : public KeloCommand
{
public:
    // apply false: the caller has already replaced the pixels, so the first
    // redo only announces the change.
    KLChangeMaskRasterCommand(KLDocumentInterface* document, bool apply);
    ~KLChangeMaskRasterCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    KLDocumentInterface* m_document;
    bool m_apply;
};
