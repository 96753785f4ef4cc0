/*
 * Removes a layer's mask on redo and builds it again on undo from the saved image, offset, type
 * and enabled state. Redo saves none of these, so the command data must be filled before the first
 * redo. Both steps fetch what they need before they touch the document, and shift the state only
 * after the change.
 */
#include "LayerMaskRemoveCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerStepChecks.h"
#include "KLLog.h"
#include "LayerMaskRemoveCommandData.h"

namespace
{
const char* const kMaskRemoveCommandPath = "src\\layerchangecommands\\layermaskremovecommand";

const LayerMaskRemoveCommandData* MaskRemoveStepData(KLDocumentInterface* document, KeloCommandData* data)
{
    // The static_cast below relies on this check against DataType; a null answer makes both steps
    // return without a change.
    if (!KLLayerStepChecks::Passed(document, data, LayerMaskRemoveCommandData::DataType, kMaskRemoveCommandPath))
        return nullptr;
    return static_cast<const LayerMaskRemoveCommandData*>(data);
}
} // namespace

LayerMaskRemoveCommand::LayerMaskRemoveCommand(KLDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerMaskRemoveCommand::~LayerMaskRemoveCommand() = default;

void LayerMaskRemoveCommand::RedoExecute(KeloCommandData* data)
{
    const LayerMaskRemoveCommandData* values = MaskRemoveStepData(m_document, data);
    if (!values)
        return;
    unsigned int index = 0;
    if (!values->GetLayerId(index))
    {
        KL_LOG_ERROR(kMaskRemoveCommandPath, QStringLiteral("Error to get data."));
        return;
    }
    m_document->RemoveMask(index);
    KLLayerStepChecks::ShiftState(m_document, 1);
}

void LayerMaskRemoveCommand::UndoExecute(KeloCommandData* data)
{
    const LayerMaskRemoveCommandData* values = MaskRemoveStepData(m_document, data);
    if (!values)
        return;
    LayerMaskRemoveCommandData::Image mask;
    unsigned int index = 0;
    QPoint offset;
    bool maskType = false;
    bool enabled = false;
    // All five values must be there before the mask is created, so a failed fetch never leaves a
    // half-restored mask.
    if (!values->GetMaskImage(mask) || !values->GetLayerId(index) || !values->GetMaskOffset(offset)
        || !values->GetMaskType(maskType) || !values->GetMaskState(enabled))
    {
        KL_LOG_ERROR(kMaskRemoveCommandPath, QStringLiteral("Error to get data."));
        return;
    }
    // The mask has to exist before its offset and enabled state can be set on it.
    m_document->CreateMask(index, mask, maskType);
    m_document->SetMaskOffset(index, offset);
    m_document->SetMaskEnabled(index, enabled);
    // Takes back the +1 of the redo; the early returns above skip it because nothing was changed.
    KLLayerStepChecks::ShiftState(m_document, -1);
}
