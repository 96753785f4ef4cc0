/*
 * Redoes and undoes painting on a layer by passing the layer target and its data type to
 * KLPaintSteps, which checks the data against that type and updates m_repaint through the
 * reference it gets.
 */
#include "LayerPaintCommand.h"

#include "KLPaintSteps.h"
#include "LayerPaintCommandData.h"

namespace
{
const char* const kLayerPaintPath = "src\\paintcommands\\LayerPaintCommand";
}

LayerPaintCommand::LayerPaintCommand(KLDocumentInterface* document, bool repaint)
    : m_document(document)
    , m_repaint(repaint)
{
}

LayerPaintCommand::~LayerPaintCommand() = default;

void LayerPaintCommand::RedoExecute(KeloCommandData* data)
{
    KLPaintSteps::Redo(m_document, data, LayerPaintCommandData::DataType, KLPixelTarget::Layer(), m_repaint,
                       kLayerPaintPath);
}

void LayerPaintCommand::UndoExecute(KeloCommandData* data)
{
    KLPaintSteps::Undo(m_document, data, LayerPaintCommandData::DataType, KLPixelTarget::Layer(), kLayerPaintPath);
}
