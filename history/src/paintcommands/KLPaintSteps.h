#pragma once
// The redo and undo steps that the layer paint and mask paint commands share:
// put the stored pixels of the changed area into the target, growing the
// target to the changed area on redo and shrinking it back on undo.

#include "KLPixelTarget.h"

class KeloCommandData;

namespace KLPaintSteps
{
// repaint false: only announce the change (the caller already made it), then
// set it. logPath names the command's source in log lines.
void Redo(KLDocumentInterface* document, KeloCommandData* data, unsigned int dataType, const KLPixelTarget& target,
          bool& repaint, const char* logPath);
void Undo(KLDocumentInterface* document, KeloCommandData* data, unsigned int dataType, const KLPixelTarget& target,
          const char* logPath);
} // namespace KLPaintSteps
