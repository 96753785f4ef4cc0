/*
 * Turns a text layer into an image layer and back under the same layer index. The constructor
 * takes the text values from the document while the layer still is text, because undo needs them
 * after the conversion. RedoExecute notes in m_converted whether the conversion worked, and
 * UndoExecute rebuilds the text layer only in that case. Both steps update the selection and the
 * state count either way, so a redo and its undo stay balanced.
 */
#include "ConvertTextToImageLayerCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"
#include "KLLayerStepChecks.h"
#include "LayerDuplicateCommandData.h"

namespace
{
const char* const kConvertTextPath = "src\\layerchangecommands\\converttexttoimagelayercommand";
} // namespace

ConvertTextToImageLayerCommand::ConvertTextToImageLayerCommand(KLDocumentInterface* document, unsigned int layer,
                                                               QItemSelectionModel* selection)
    : m_document(document)
    , m_layer(layer)
    , m_data(new LayerDuplicateCommandData(selection))
{
    SetCommandData(m_data);
    m_data->SetLayerId(layer);
    // Without a document m_text keeps its defaults; both steps then log an error and return before
    // they use it.
    if (!document)
        return;
    LayerDataItem& text = m_text;
    text.kind = KLDocumentInterface::TextLayer;
    text.text = document->GetLayerText(layer);
    text.font = document->GetLayerFont(layer);
    text.brush = document->GetLayerBrush(layer);
    text.textPosition = document->GetTextLayerOffset(layer);
    text.textStyle = document->GetTextLayerStyle(layer);
    text.textOrientation = document->GetTextLayerOrientation(layer);
    text.bend = document->GetTextLayerBend(layer);
    text.hDistortion = document->GetTextLayerHDistortion(layer);
    text.vDistortion = document->GetTextLayerVDistortion(layer);
    text.textTransformation = document->GetTextLayerTransformation(layer);
    text.name = document->GetLayerName(layer);
    text.blendMode = document->GetBlendingMode(layer);
    // Kept apart from m_text because undo sets it by a call of its own once the layer is back.
    m_renderMode = document->GetTextLayerRenderMode(layer);
}

ConvertTextToImageLayerCommand::~ConvertTextToImageLayerCommand() = default;

// The data argument is the object the command made: the serializer lends
// that same object back for every step.
void ConvertTextToImageLayerCommand::RedoExecute(KeloCommandData*)
{
    if (!m_document)
    {
        KLLayerOps::LogError(kConvertTextPath, QStringLiteral("Wrong document."));
        return;
    }
    // The selection is noted before the conversion and switched after it; undo keeps the same
    // order around its own change.
    m_data->copyCurrentSelection();
    m_converted = m_document->ConvertTextToImageLayer(m_layer);
    if (!m_converted)
        KLLayerOps::LogError(kConvertTextPath,
                             QStringLiteral("ConvertTextToImageLayerCommand::RedoExecute: Bed conversation "
                                            "operation on layer"));
    m_data->selectNew();
    m_data->swapSelection();
    KLLayerStepChecks::ShiftState(m_document, 1);
}

void ConvertTextToImageLayerCommand::UndoExecute(KeloCommandData*)
{
    if (!m_document)
    {
        KLLayerOps::LogError(kConvertTextPath, QStringLiteral("Wrong document."));
        return;
    }
    m_data->copyCurrentSelection();
    // Only a layer this command converted is turned back.
    if (m_converted)
    {
        // The raster layer's pixels, place, mask, opacity and visibility,
        // with the text values and blend mode of the text layer it was.
        LayerDataItem layer;
        // The layer's current values and locks have to be read before DeleteLayer removes it.
        FillLayerDataItem(m_layer, m_document, layer);
        const unsigned int locks = m_document->GetLockFlags(m_layer);
        // Works on a copy, so m_text stays as captured and can serve a later undo after another
        // redo.
        LayerDataItem rebuilt = m_text;
        rebuilt.index = m_layer;
        rebuilt.layerImage = layer.layerImage;
        rebuilt.layerPosition = layer.layerPosition;
        rebuilt.maskImage = layer.maskImage;
        rebuilt.maskPosition = layer.maskPosition;
        rebuilt.hasMask = layer.hasMask;
        rebuilt.maskLinked = layer.maskLinked;
        rebuilt.maskEnabled = layer.maskEnabled;
        rebuilt.maskType = layer.maskType;
        // The opacity last asked for may not have reached the layer yet, so the requested value is
        // used instead of the one in the filled item.
        rebuilt.opacity = m_document->GetRequestedOpacity(m_layer);
        rebuilt.visible = layer.visible;
        m_document->DeleteLayer(m_layer);
        RestoreLayerFromItem(m_document, rebuilt);
        // The index names the rebuilt layer from here on, so these calls must follow the restore.
        m_document->SetTextLayerRenderMode(m_layer, m_renderMode);
        m_document->SetLockFlags(m_layer, locks);
        m_document->SetLayerOffset(m_layer, rebuilt.layerPosition);
        m_document->LayerDataChangedExternal(m_layer);
        // Until the next successful redo, another undo will not delete and rebuild the layer.
        m_converted = false;
    }
    m_data->selectNew();
    m_data->swapSelection();
    KLLayerStepChecks::ShiftState(m_document, -1);
}
