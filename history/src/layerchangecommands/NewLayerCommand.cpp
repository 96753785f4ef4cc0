/*
 * Adds an adjustment, raster or text layer to the document on redo and deletes it on undo. A layer
 * that its creator has already made passes through BeginTransaction and EndTransaction, and the
 * first RedoExecute then only records it; later redos build the layer from the data.
 * m_createOnRedo tells the two cases apart, and m_placed carries the layer's index from a redo to
 * the next undo. The panel selection is saved during EndTransaction and redo, and put back on
 * undo.
 */
#include "NewLayerCommand.h"

#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLayerOpsSupport.h"
#include "KLPanelSelection.h"
#include "NewLayerData.h"
#include "VNAdjustment.h"
#include "VNAdjustmentManager.h"

#include <QtCore/QItemSelectionModel>

namespace
{
// Passed to LogError with each message to say where it comes from.
const char* const kNewLayerPath = "src\\layerchangecommands\\newlayercommand";

// The data as its common part when it is of one of the three layer kinds.
NewLayerData* NewLayerKind(KeloCommandData* data)
{
    if (!data)
        return nullptr;
    const unsigned int type = data->GetDataType();
    // The type value is what makes the static_cast below valid: data of another type gives null,
    // and the callers then do nothing.
    if (type != NewAdjustmentLayerData::DataType && type != NewRasterLayerData::DataType &&
        type != NewTextLayerData::DataType)
        return nullptr;
    return static_cast<NewLayerData*>(data);
}

// A text layer's name: its text, cut to 7 characters and "..." past 10;
// the layer's current name for an empty text.
QString NewLayerTextName(const QString& text, const QString& current)
{
    if (text.isEmpty())
        return current;
    // "Hello world" has 11 characters and becomes "Hello w...", which is 10 long; a text of
    // exactly 10 characters stays whole.
    return text.size() > 10 ? text.left(7) + QStringLiteral("...") : text;
}
} // namespace

NewLayerCommand::NewLayerCommand(KLDocumentModel* model, QItemSelectionModel* selection, bool createOnRedo)
    : m_model(model)
    , m_selection(selection)
    , m_createOnRedo(createOnRedo)
{
}

NewLayerCommand::~NewLayerCommand() = default;

// Fetches the document from the model on every call instead of keeping a pointer. A missing model
// and a missing document are both logged here, so callers just return on null.
KLDocumentInterface* NewLayerCommand::Document() const
{
    KLDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    if (!document)
        KLLayerOps::LogError(kNewLayerPath, QStringLiteral("Wrong document."));
    return document;
}

void NewLayerCommand::RedoExecute(KeloCommandData* data)
{
    NewLayerData* layer = NewLayerKind(data);
    if (!layer)
        return;
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    const unsigned int index = layer->GetLayerID();
    // Has to run before the selection is cleared further down, or there would be nothing left to
    // save for the undo.
    SaveSelection(int(index));
    if (!m_createOnRedo)
    {
        // The layer's creator made it already.
        KLLayerOps::ShiftState(document, 1);
        // From here on the command owns the making of the layer: after an undo has deleted it, the
        // next redo takes the path through CreateLayer.
        m_createOnRedo = true;
        m_placed = index;
        return;
    }
    // On failure m_placed, the selection and the document state are left as they were before the
    // attempt, apart from the saved selection.
    if (!CreateLayer(document, *layer))
        return;
    m_placed = index;
    document->SetLockFlags(index, layer->GetLocks());
    // Without the created flag the other mask fields in the data are ignored. CreateMask comes
    // first because the calls after it set properties of that mask.
    if (layer->GetMaskCreated())
    {
        document->CreateMask(index, layer->GetMask(), layer->GetMaskType());
        document->SetMaskEnabled(index, layer->GetMaskEnabled());
        document->SetMaskLinked(index, layer->GetMaskLinked());
        document->SetMaskOffset(index, layer->GetMaskPos());
    }
    if (m_selection && m_model)
    {
        m_selection->clear();
        // Panel rows run one below layer indexes, so a layer at index 3 is selected as row 2.
        KLPanelSelection::SelectRows(m_model, m_selection, {int(index) - 1});
    }
    KLLayerOps::ShiftState(document, 1);
}

// Builds the layer at the index stored in the data and returns false when the document refuses it
// or the adjustment is unknown. Locks, mask and selection are left to RedoExecute, as they are
// handled the same way for each kind.
bool NewLayerCommand::CreateLayer(KLDocumentInterface* document, NewLayerData& data)
{
    const unsigned int index = data.GetLayerID();
    switch (data.GetDataType())
    {
    case NewAdjustmentLayerData::DataType:
    {
        auto& adjustmentData = static_cast<NewAdjustmentLayerData&>(data);
        VNAdjustmentManager* manager = VNAdjustmentManager::GetInstance();
        VNAdjustment* adjustment = manager ? manager->GetAdjustment(adjustmentData.GetAdjustmentID()) : nullptr;
        if (!adjustment)
        {
            KLLayerOps::LogError(kNewLayerPath, QStringLiteral("Error to get data."));
            return false;
        }
        if (!document->CreateAdjustmentLayer(data.GetName(), index, adjustment))
            return false;
        QString key;
        // The parameters are filed in the adjustment under the new layer's UID, so this can only
        // follow CreateAdjustmentLayer. With empty parameters, or no UID, no session data is set.
        if (!adjustmentData.GetParams().isEmpty() && document->GetAdjustmentUID(index, key))
            adjustment->SetSessionData(key, adjustmentData.GetParams());
        document->SetOpacity(index, data.GetOpacity());
        document->SetBlendingMode(index, data.GetBlendMode());
        document->Recompose(QRect());
        return true;
    }
    case NewRasterLayerData::DataType:
    {
        const auto& raster = static_cast<const NewRasterLayerData&>(data);
        // AddLayer takes blend mode and opacity along with the image, so this kind needs no
        // separate calls for them.
        return document->AddLayer(data.GetName(), raster.GetRaster(), raster.GetRasterPos(), data.GetBlendMode(),
                                  data.GetOpacity(), index);
    }
    // Stands for the text kind. NewLayerKind lets only three types through, so a fourth type added
    // there needs its own case here, or it would be cast to NewTextLayerData.
    default:
    {
        const auto& text = static_cast<const NewTextLayerData&>(data);
        if (!document->CreateTextLayer(data.GetName(), index))
            return false;
        document->SetLayerText(index, text.GetText());
        document->SetLayerFont(index, text.GetFont());
        document->SetLayerBrush(index, text.GetBrush());
        document->SetTextLayerBend(index, text.GetBend());
        document->SetTextLayerHDistortion(index, text.GetHDistortion());
        document->SetTextLayerOrientation(index, text.GetOrientation());
        document->SetTextLayerOffset(index, text.GetPosition());
        document->SetTextLayerRenderMode(index, text.GetRenderMode());
        document->SetTextLayerStyle(index, text.GetStyle());
        document->SetTextLayerTransformation(index, text.GetTransformation());
        document->SetTextLayerVDistortion(index, text.GetVDistortion());
        document->SetOpacity(index, data.GetOpacity());
        document->SetBlendingMode(index, data.GetBlendMode());
        // Comes after all the text settings, so that the layer is rendered with the complete set.
        KLLayerOps::RenderTextLayer(document, index);
        return true;
    }
    }
}

void NewLayerCommand::UndoExecute(KeloCommandData* data)
{
    // A negative m_placed means that no layer of this command is in the document, so a second undo
    // in a row does nothing.
    if (!NewLayerKind(data) || m_placed < 0)
        return;
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    // Uses the index remembered by the redo, not the one in the data.
    document->DeleteLayer(unsigned(m_placed));
    m_placed = -1;
    // Runs after the deletion, because the saved rows are meant for the layer list without the new
    // layer.
    RestoreSelection();
    KLLayerOps::ShiftState(document, -1);
}

void NewLayerCommand::BeginTransaction()
{
    // Marks the layer as made by someone else, so that EndTransaction reads it back and the next
    // RedoExecute does not create it a second time.
    m_createOnRedo = false;
    if (KLDocumentInterface* document = Document())
        KLLayerOps::ShiftState(document, 1);
}

void NewLayerCommand::EndTransaction(KeloCommandData* data)
{
    NewLayerData* layer = NewLayerKind(data);
    // With m_createOnRedo set there is no finished layer to read from, so the data stays as it is.
    if (m_createOnRedo || !layer)
        return;
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    const unsigned int index = layer->GetLayerID();
    SaveSelection(int(index));
    // Only text layers are read back from the document; the data of the other kinds is used as the
    // caller filled it.
    if (layer->GetDataType() == NewTextLayerData::DataType)
    {
        auto* text = static_cast<NewTextLayerData*>(layer);
        text->SetText(document->GetLayerText(index));
        // Needs the text just stored in the data, and the old layer name in case that text is
        // empty.
        const QString name = NewLayerTextName(text->GetText(), document->GetLayerName(index));
        text->SetName(name);
        text->SetFont(document->GetLayerFont(index));
        text->SetBrush(document->GetLayerBrush(index));
        text->SetBend(document->GetTextLayerBend(index));
        text->SetHDistortion(document->GetTextLayerHDistortion(index));
        text->SetVDistortion(document->GetTextLayerVDistortion(index));
        text->SetOrientation(document->GetTextLayerOrientation(index));
        text->SetPosition(document->GetTextLayerOffset(index));
        text->SetRenderMode(document->GetTextLayerRenderMode(index));
        text->SetStyle(document->GetTextLayerStyle(index));
        text->SetTransformation(document->GetTextLayerTransformation(index));
        // The document gets the same name as the data, so a layer built by a later redo carries
        // the name the user saw before.
        document->SetLayerName(index, name);
    }
    // Takes back the step made in BeginTransaction; the RedoExecute that follows makes it again.
    KLLayerOps::ShiftState(document, -1);
}

void NewLayerCommand::SaveSelection(int layerIndex)
{
    m_savedRows.clear();
    // The old rows are already gone at this point, so without a model or selection an empty list
    // is kept.
    if (!m_selection || !m_model)
        return;
    KLPanelSelection saved;
    // Starts from the last known layer part, which therefore stays in force if Save does not
    // change it.
    saved.layerPart = m_savedLayerPart;
    saved.Save(m_model, m_selection);
    // Rows above layerIndex - 1 are stored one lower: with layerIndex 3, row 4 is kept as 3 and
    // row 2 stays 2.
    for (int row : saved.rows)
        m_savedRows.append(row > layerIndex - 1 ? row - 1 : row);
    m_savedLayerPart = saved.layerPart;
}

void NewLayerCommand::RestoreSelection()
{
    KLPanelSelection saved;
    saved.rows = m_savedRows;
    saved.layerPart = m_savedLayerPart;
    saved.Restore(m_model, m_selection);
}
