/*
 * Puts a mask on a layer on redo and removes it on undo, with the values taken from
 * LayerMaskCreateCommandData. Both directions get their data through MaskCreateStepData and leave
 * the document alone when it returns null. Once done, redo shifts the state by 1 and undo by -1.
 */
#include "LayerMaskCreateCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerStepChecks.h"
#include "KLLog.h"
#include "LayerMaskCreateCommandData.h"

namespace
{
const char* const kMaskCreateCommandPath = "src\\layerchangecommands\\layermaskcreatecommand";

const LayerMaskCreateCommandData* MaskCreateStepData(KLDocumentInterface* document, KeloCommandData* data)
{
    // Has to come before the cast, which is valid only for data of this type.
    if (!KLLayerStepChecks::Passed(document, data, LayerMaskCreateCommandData::DataType, kMaskCreateCommandPath))
        return nullptr;
    return static_cast<const LayerMaskCreateCommandData*>(data);
}
} // namespace

LayerMaskCreateCommand::LayerMaskCreateCommand(KLDocumentInterface* document, bool flag, KLDocumentModel* model)
    : m_document(document)
    , m_flag(flag)
    , m_model(model)
{
}

LayerMaskCreateCommand::~LayerMaskCreateCommand() = default;

void LayerMaskCreateCommand::RedoExecute(KeloCommandData* data)
{
    const LayerMaskCreateCommandData* values = MaskCreateStepData(m_document, data);
    if (!values)
        return;
    unsigned int index = 0;
    QPoint offset;
    bool maskType = false;
    // All three are fetched before the document is touched, so missing data changes nothing.
    if (!values->GetLayerId(index) || !values->GetMaskOffset(offset) || !values->GetMaskType(maskType))
    {
        KL_LOG_ERROR(kMaskCreateCommandPath, QStringLiteral("Error to get data."));
        return;
    }
    LayerMaskCreateCommandData::Image mask;
    if (values->GetImage(mask))
    {
        // The offset belongs to the mask, so the mask is created first.
        m_document->CreateMask(index, mask, maskType);
        m_document->SetMaskOffset(index, offset);
    }
    KLLayerStepChecks::ShiftState(m_document, 1);
}

void LayerMaskCreateCommand::UndoExecute(KeloCommandData* data)
{
    const LayerMaskCreateCommandData* values = MaskCreateStepData(m_document, data);
    if (!values)
        return;
    unsigned int index = 0;
    if (!values->GetLayerId(index))
    {
        KL_LOG_ERROR(kMaskCreateCommandPath, QStringLiteral("Error to get data."));
        return;
    }
    m_document->RemoveMask(index);
    KLLayerStepChecks::ShiftState(m_document, -1);
}
