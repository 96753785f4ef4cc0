/*
 * Redoes and undoes painting on a layer's mask by passing the mask target and the mask data type
 * to KLPaintSteps; m_repaint goes in by reference, so a first redo that only announces can set it
 * for later ones.
 */
#include "LayerMaskPaintCommand.h"

#include "KLPaintSteps.h"
#include "LayerMaskPaintCommandData.h"

namespace
{
const char* const kMaskPaintPath = "src\\paintcommands\\LayerMaskPaintCommand";
}

LayerMaskPaintCommand::LayerMaskPaintCommand(KLDocumentInterface* document, bool repaint)
    : m_document(document)
    , m_repaint(repaint)
{
}

LayerMaskPaintCommand::~LayerMaskPaintCommand() = default;

void LayerMaskPaintCommand::RedoExecute(KeloCommandData* data)
{
    KLPaintSteps::Redo(m_document, data, LayerMaskPaintCommandData::DataType, KLPixelTarget::Mask(), m_repaint,
                       kMaskPaintPath);
}

void LayerMaskPaintCommand::UndoExecute(KeloCommandData* data)
{
    KLPaintSteps::Undo(m_document, data, LayerMaskPaintCommandData::DataType, KLPixelTarget::Mask(), kMaskPaintPath);
}
