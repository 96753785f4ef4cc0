#pragma once
// Replaces the whole pixel content and the position of one layer and puts
// the previous ones back on undo. Its data is a KLChangeRasterData.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT KLChangeLayerRasterCommand : public KeloCommand
{
public:
    // apply false: the caller has already replaced the pixels, so the first
    // redo only announces the change.
    KLChangeLayerRasterCommand(KLDocumentInterface* document, bool apply);
    ~KLChangeLayerRasterCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    KLDocumentInterface* m_document;
    bool m_apply;
};
