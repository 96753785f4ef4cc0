/*
 * Sets one layer's mask to a fixed enabled state on redo and to the opposite on undo.
 */
#include "LayerMaskEnable.h"

#include "KLDocumentInterface.h"
#include "KeloCommandData.h"

LayerMaskEnable::LayerMaskEnable(KLDocumentInterface* document, unsigned int index, bool enable)
    : m_document(document)
    , m_index(index)
    , m_enable(enable)
{
    SetCommandData(new EmptyCommandData);
}

LayerMaskEnable::~LayerMaskEnable() = default;

void LayerMaskEnable::RedoExecute(KeloCommandData*)
{
    m_document->SetMaskEnabled(m_index, m_enable);
}

void LayerMaskEnable::UndoExecute(KeloCommandData*)
{
    // No earlier state is remembered: this presumes the mask stood at !m_enable before the redo.
    m_document->SetMaskEnabled(m_index, !m_enable);
}
