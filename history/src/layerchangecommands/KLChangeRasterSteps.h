#pragma once
// The steps that the layer and mask raster change commands share: put one of
// the stored images with its position in place of the target's content.

#include "KLPixelTarget.h"

class KeloCommandData;

namespace KLChangeRasterSteps
{
// apply false: only announce the change (the caller already made it), then
// set it.
void Redo(KLDocumentInterface* document, KeloCommandData* data, const KLPixelTarget& target, bool& apply,
          const char* logPath);
void Undo(KLDocumentInterface* document, KeloCommandData* data, const KLPixelTarget& target, const char* logPath);
} // namespace KLChangeRasterSteps
