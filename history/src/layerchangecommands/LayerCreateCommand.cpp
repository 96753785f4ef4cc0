/*
 * Creates a layer from stored settings on redo and deletes it again on undo. Redo reads the common
 * settings, builds either a text layer or a plain one, and then applies blend mode, opacity and
 * name to both. Each step calls copyCurrentSelection before the layer list changes, and selectNew
 * and swapSelection afterwards. The document state moves by one, up for redo and down for undo,
 * only when the step gets through.
 */
#include "LayerCreateCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerStepChecks.h"
#include "KLLog.h"
#include "LayerCreateCommandData.h"

namespace
{
const char* const kLayerCreateCommandPath = "src\\layerchangecommands\\layercreatecommand";

LayerCreateCommandData* LayerCreateStepData(KLDocumentInterface* document, KeloCommandData* data)
{
    // The data type number is handed to the check because the static_cast below relies on it.
    if (!KLLayerStepChecks::Passed(document, data, LayerCreateCommandData::DataType, kLayerCreateCommandPath))
        return nullptr;
    return static_cast<LayerCreateCommandData*>(data);
}

void LayerCreateInternalError()
{
    KL_LOG_ERROR(kLayerCreateCommandPath, QStringLiteral("Internal error."));
}

// The text settings of the data on the new text layer at index.
bool LayerCreateText(KLDocumentInterface* document, const LayerCreateCommandData& data, uint index,
                     const QString& name, const QPoint& position)
{
    QString text;
    QFont font;
    QColor colour;
    int style = 0;
    bool orientation = false;
    double bend = 0.0;
    double hDistortion = 0.0;
    double vDistortion = 0.0;
    int renderMode = 1;
    LayerCreateCommandData::Image image;
    QPoint textPosition;
    // Everything is fetched before the layer is created, so a missing setting returns false
    // without leaving a half-built layer in the document.
    if (!data.GetText(text) || !data.GetTextFont(font) || !data.GetTextColor(colour) || !data.GetTextStyle(style)
        || !data.GetTextOrientation(orientation) || !data.GetTextBend(bend) || !data.GetTextHDistortion(hDistortion)
        || !data.GetTextVDistortion(vDistortion) || !data.GetRenderMode(renderMode) || !data.GetLayerImage(image)
        || !data.GetTextPosition(textPosition))
        return false;
    // The layer has to exist first, since each setter below addresses it by index.
    document->CreateTextLayer(name, index);
    document->SetTextLayerOffset(index, textPosition);
    document->SetLayerFont(index, font);
    document->SetLayerBrush(index, QBrush(colour, Qt::SolidPattern));
    document->SetTextLayerStyle(index, style);
    document->SetTextLayerOrientation(index, orientation);
    document->SetTextLayerBend(index, bend);
    document->SetTextLayerHDistortion(index, hDistortion);
    document->SetTextLayerVDistortion(index, vDistortion);
    // A default QMatrix4x4 is the identity, so the new text layer starts untransformed.
    document->SetTextLayerTransformation(index, QMatrix4x4());
    document->SetTextLayerRenderMode(index, renderMode);
    document->SetLayerText(index, text);
    // The layer offset is a value of its own beside the text offset set above; the two come from
    // different fields of the data.
    document->SetLayerOffset(index, position);
    // The stored image is put on the layer directly; no rendering is requested here.
    document->SetLayerImage(index, image);
    return true;
}
} // namespace

LayerCreateCommand::LayerCreateCommand(KLDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerCreateCommand::~LayerCreateCommand() = default;

void LayerCreateCommand::RedoExecute(KeloCommandData* data)
{
    LayerCreateCommandData* values = LayerCreateStepData(m_document, data);
    if (!values)
        return;
    unsigned int index = 0;
    QString name;
    unsigned int blendMode = 0;
    double opacity = 1.0;
    QPoint position;
    // All common settings have to be present before the selection or the document is touched.
    if (!values->GetLayerId(index) || !values->GetLayerName(name) || !values->GetBendMode(blendMode)
        || !values->GetOpacity(opacity) || !values->GetLayerPos(position))
    {
        LayerCreateInternalError();
        return;
    }
    values->copyCurrentSelection();
    // Any type other than TextLayer is created as a plain layer, with only name and offset set
    // here.
    if (values->GetLayerType() == LayerCreateCommandData::TextLayer)
    {
        // On failure the step ends before the state counter moves and before the new selection is
        // made.
        if (!LayerCreateText(m_document, *values, index, name, position))
        {
            LayerCreateInternalError();
            return;
        }
    }
    else
    {
        m_document->CreateLayer(name, index);
        m_document->SetLayerOffset(index, position);
    }
    m_document->SetBlendingMode(index, blendMode);
    m_document->SetOpacity(index, opacity);
    m_document->SetLayerName(index, name);
    KLLayerStepChecks::ShiftState(m_document, 1);
    values->selectNew();
    values->swapSelection();
}

void LayerCreateCommand::UndoExecute(KeloCommandData* data)
{
    LayerCreateCommandData* values = LayerCreateStepData(m_document, data);
    if (!values)
        return;
    unsigned int index = 0;
    if (!values->GetLayerId(index))
    {
        LayerCreateInternalError();
        return;
    }
    values->copyCurrentSelection();
    // Nothing of the layer is saved at this point; a later redo builds it again from the settings
    // in the data.
    m_document->DeleteLayer(index);
    values->selectNew();
    values->swapSelection();
    KLLayerStepChecks::ShiftState(m_document, -1);
}
