/*
 * Flips the masks of a list of layers between enabled and disabled. Redo and undo both run Toggle,
 * since a second flip gives back the starting state.
 */
#include "LayerMaskDisableEnableCommand.h"

#include "KLDocumentInterface.h"
#include "LayerDuplicateCommandData.h"

LayerMaskDisableEnableCommand::LayerMaskDisableEnableCommand(KLDocumentInterface* document)
    : m_document(document)
{
    SetCommandData(new LayerDuplicateCommandData(nullptr));
}

LayerMaskDisableEnableCommand::~LayerMaskDisableEnableCommand() = default;

void LayerMaskDisableEnableCommand::addLayerId(unsigned int index)
{
    m_layers.push_back(index);
}

void LayerMaskDisableEnableCommand::RedoExecute(KeloCommandData*)
{
    Toggle();
}

void LayerMaskDisableEnableCommand::UndoExecute(KeloCommandData*)
{
    Toggle();
}

void LayerMaskDisableEnableCommand::Toggle()
{
    // Each mask flips from its own current state, so an index added twice ends unchanged.
    for (unsigned int index : m_layers)
        m_document->SetMaskEnabled(index, !m_document->GetMaskEnabled(index));
}
