/*
 * Applies a stored raster change to a layer's mask by handing both steps to KLChangeRasterSteps
 * with the mask target.
 */
#include "KLChangeMaskRasterCommand.h"

#include "KLChangeRasterSteps.h"

namespace
{
const char* const kChangeMaskRasterPath = "src\\layerchangecommands\\KLChangeMaskRasterCommand";
}

KLChangeMaskRasterCommand::KLChangeMaskRasterCommand(KLDocumentInterface* document, bool apply)
    : m_document(document)
    , m_apply(apply)
{
}

KLChangeMaskRasterCommand::~KLChangeMaskRasterCommand() = default;

void KLChangeMaskRasterCommand::RedoExecute(KeloCommandData* data)
{
    // Redo may change m_apply through the reference, which makes the second redo differ from a
    // merely announcing first one.
    KLChangeRasterSteps::Redo(m_document, data, KLPixelTarget::Mask(), m_apply, kChangeMaskRasterPath);
}

void KLChangeMaskRasterCommand::UndoExecute(KeloCommandData* data)
{
    KLChangeRasterSteps::Undo(m_document, data, KLPixelTarget::Mask(), kChangeMaskRasterPath);
}
