/*
 * Applies a stored raster change to a layer's own pixels by handing both steps to
 * KLChangeRasterSteps with the layer target.
 */
#include "KLChangeLayerRasterCommand.h"

#include "KLChangeRasterSteps.h"

namespace
{
const char* const kChangeLayerRasterPath = "src\\layerchangecommands\\KLChangeLayerRasterCommand";
}

KLChangeLayerRasterCommand::KLChangeLayerRasterCommand(KLDocumentInterface* document, bool apply)
    : m_document(document)
    , m_apply(apply)
{
}

KLChangeLayerRasterCommand::~KLChangeLayerRasterCommand() = default;

void KLChangeLayerRasterCommand::RedoExecute(KeloCommandData* data)
{
    // m_apply goes in by reference: a first redo that finds it false sets it, so later ones put
    // the image back.
    KLChangeRasterSteps::Redo(m_document, data, KLPixelTarget::Layer(), m_apply, kChangeLayerRasterPath);
}

void KLChangeLayerRasterCommand::UndoExecute(KeloCommandData* data)
{
    KLChangeRasterSteps::Undo(m_document, data, KLPixelTarget::Layer(), kChangeLayerRasterPath);
}
