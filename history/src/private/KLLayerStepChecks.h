#pragma once
// The checks that every redo and undo step of a layer command makes before it
// acts, and the move of the document state that every step ends with.

class KLDocumentInterface;
class KeloCommandData;

namespace KLLayerStepChecks
{
// True when there is a document ("Wrong document." otherwise) and data of
// dataType ("Error input data." otherwise); a failure is logged under logPath.
bool Passed(const KLDocumentInterface* document, const KeloCommandData* data, unsigned int dataType,
            const char* logPath);
// The document state moved by delta.
void ShiftState(KLDocumentInterface* document, int delta);
} // namespace KLLayerStepChecks
