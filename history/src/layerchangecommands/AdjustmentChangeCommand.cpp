/*
 * Undoes and redoes a change of an adjustment layer's parameters by exchanging the session data
 * the adjustment holds for that layer. BeginTransaction raises the document state by one;
 * EndTransaction stores the session data as it stands then as the redo side and takes the step
 * back. Apply serves both directions: it picks the stored bytes, writes them under the layer's
 * session key, shifts the state and recomposes.
 */
#include "AdjustmentChangeCommand.h"

#include "AdjustmentChangeCommandData.h"
#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"
#include "VNAdjustment.h"

namespace
{
const char* const kAdjustmentCommandPath = "src\\layerchangecommands\\adjustmentchangecommand";

AdjustmentChangeCommandData* AdjustmentData(KLDocumentInterface* document, KeloCommandData* data)
{
    return KLLayerOps::Checked<AdjustmentChangeCommandData>(
        document, data, kAdjustmentCommandPath, QStringLiteral("Error command. No Document or No CommandData."));
}

// The adjustment of an adjustment layer and the key of the layer's session.
bool AdjustmentOfLayer(KLDocumentInterface* document, unsigned int layer, VNAdjustment*& adjustment, QString& uid)
{
    adjustment = nullptr;
    return document->GetAdjustment(layer, adjustment) && adjustment && document->GetAdjustmentUID(layer, uid);
}
} // namespace

AdjustmentChangeCommand::AdjustmentChangeCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

AdjustmentChangeCommand::~AdjustmentChangeCommand() = default;

void AdjustmentChangeCommand::BeginTransaction()
{
    if (m_document)
        KLLayerOps::ShiftState(m_document, 1);
}

void AdjustmentChangeCommand::EndTransaction(KeloCommandData* data)
{
    AdjustmentChangeCommandData* params = AdjustmentData(m_document, data);
    if (!params)
        return;
    unsigned int layer = 0;
    VNAdjustment* adjustment = nullptr;
    QString uid;
    if (params->GetLayerID(layer) && AdjustmentOfLayer(m_document, layer, adjustment, uid))
        params->SetNewParams(adjustment->GetSessionData(uid));
    // Runs even when the layer or its adjustment could not be found: the new parameters then stay
    // unset, but the step from BeginTransaction is still taken back.
    KLLayerOps::ShiftState(m_document, -1);
}

void AdjustmentChangeCommand::RedoExecute(KeloCommandData* data)
{
    Apply(data, true);
}

void AdjustmentChangeCommand::UndoExecute(KeloCommandData* data)
{
    Apply(data, false);
}

void AdjustmentChangeCommand::Apply(KeloCommandData* data, bool redo)
{
    AdjustmentChangeCommandData* params = AdjustmentData(m_document, data);
    if (!params)
        return;
    QByteArray bytes;
    unsigned int layer = 0;
    VNAdjustment* adjustment = nullptr;
    QString uid;
    // Bytes, layer and adjustment are all looked up before anything is written, so a failed lookup
    // leaves the session data and the state count as they were.
    if (!(redo ? params->GetNewParams(bytes) : params->GetPrevParams(bytes)) || !params->GetLayerID(layer) ||
        !AdjustmentOfLayer(m_document, layer, adjustment, uid))
        return;
    adjustment->SetSessionData(uid, bytes);
    KLLayerOps::ShiftState(m_document, redo ? 1 : -1);
    m_document->Recompose(QRect());
}
