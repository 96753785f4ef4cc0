#pragma once
// Toggles the mask-enabled flag of a list of layers; redo and undo do the
// same (the document recomposes on each change). The document state does
// not move. Its data is a placeholder that cannot be written.

#include "history_export.h"

#include "KeloCommand.h"

#include <vector>

class KLDocumentInterface;

class HISTORY_EXPORT LayerMaskDisableEnableCommand : public KeloCommand
{
public:
    explicit LayerMaskDisableEnableCommand(KLDocumentInterface* document);
    ~LayerMaskDisableEnableCommand() override;

    void addLayerId(unsigned int index);

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    void Toggle();

    KLDocumentInterface* m_document;
    std::vector<unsigned int> m_layers;
};
