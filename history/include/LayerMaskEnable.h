#pragma once
// Turns the mask of one layer on or off: redo sets the mask-enabled flag to
// the given value, undo to its opposite (whatever the flag was before). The
// document state does not move.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT LayerMaskEnable : public KeloCommand
{
public:
    LayerMaskEnable(KLDocumentInterface* document, unsigned int index, bool enable);
    ~LayerMaskEnable() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    KLDocumentInterface* m_document;
    unsigned int m_index;
    bool m_enable;
};
