/*
 * Switches an existing text layer between the values before and after an edit. BeginTransaction
 * and EndTransaction enclose the edit, and EndTransaction copies the finished layer into the data
 * as the redo values. RedoExecute and UndoExecute both go through Apply, which writes one of the
 * two sets back into the document. The undo values are not gathered here, so they have to be in
 * the data before an undo.
 */
#include "TextLayerChangeCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"
#include "TextLayerChangeCommandData.h"

namespace
{
const char* const kTextChangePath = "src\\layerchangecommands\\textlayerchangecommand";

// The data when there is a document and the data names one of its text layers.
TextLayerChangeCommandData* TextChangeData(KLDocumentInterface* document, KeloCommandData* data)
{
    const QString message = QStringLiteral("Error command. No Document or No CommandData.");
    // Covers a null document or data; past this point both can be used.
    auto* text = KLLayerOps::Checked<TextLayerChangeCommandData>(document, data, kTextChangePath, message);
    if (!text)
        return nullptr;
    const unsigned int layer = text->GetLayerID();
    // 0xFFFFFFFF is what the data reports when no layer was set. The range test comes before
    // GetLayerType, so the type is asked only for an index that exists: with 3 layers, 0 to 2
    // pass.
    if (layer == 0xFFFFFFFFu || layer >= document->GetLayersCount() ||
        document->GetLayerType(layer) != KLDocumentInterface::TextLayer)
    {
        KLLayerOps::LogError(kTextChangePath, message);
        return nullptr;
    }
    return text;
}
} // namespace

TextLayerChangeCommand::TextLayerChangeCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

TextLayerChangeCommand::~TextLayerChangeCommand() = default;

void TextLayerChangeCommand::BeginTransaction()
{
    // Counts the edit while it is under way; EndTransaction takes this step back and RedoExecute
    // makes it again.
    if (m_document)
        KLLayerOps::ShiftState(m_document, 1);
}

void TextLayerChangeCommand::EndTransaction(KeloCommandData* data)
{
    TextLayerChangeCommandData* text = TextChangeData(m_document, data);
    if (!text)
        return;
    const unsigned int layer = text->GetLayerID();
    // From here the layer's state after the edit is read, so this has to run once the edit is
    // complete. Only the redo half of the data changes.
    text->SetText(m_document->GetLayerText(layer));
    text->SetFont(m_document->GetLayerFont(layer));
    text->SetBrush(m_document->GetLayerBrush(layer));
    text->SetBend(m_document->GetTextLayerBend(layer));
    text->SetHDistortion(m_document->GetTextLayerHDistortion(layer));
    text->SetVDistortion(m_document->GetTextLayerVDistortion(layer));
    text->SetOrientation(m_document->GetTextLayerOrientation(layer));
    text->SetPosition(m_document->GetTextLayerOffset(layer));
    text->SetRenderMode(m_document->GetTextLayerRenderMode(layer));
    text->SetStyle(m_document->GetTextLayerStyle(layer));
    text->SetTransformation(m_document->GetTextLayerTransformation(layer));
    KLLayerOps::ShiftState(m_document, -1);
}

void TextLayerChangeCommand::RedoExecute(KeloCommandData* data)
{
    Apply(data, true);
}

void TextLayerChangeCommand::UndoExecute(KeloCommandData* data)
{
    Apply(data, false);
}

// Shared by redo and undo, so that both restore the same settings. A new text property needs a
// line here, one in EndTransaction and a pair of fields in the data.
void TextLayerChangeCommand::Apply(KeloCommandData* data, bool redo)
{
    TextLayerChangeCommandData* text = TextChangeData(m_document, data);
    if (!text)
        return;
    const unsigned int layer = text->GetLayerID();
    // The index comes from the data and is not adjusted, so the layer must be at the same place as
    // when the edit was recorded.
    m_document->SetLayerText(layer, redo ? text->GetText() : text->GetUndoText());
    m_document->SetLayerFont(layer, redo ? text->GetFont() : text->GetUndoFont());
    m_document->SetLayerBrush(layer, redo ? text->GetBrush() : text->GetUndoBrush());
    m_document->SetTextLayerBend(layer, redo ? text->GetBend() : text->GetUndoBend());
    m_document->SetTextLayerHDistortion(layer, redo ? text->GetHDistortion() : text->GetUndoHDistortion());
    m_document->SetTextLayerVDistortion(layer, redo ? text->GetVDistortion() : text->GetUndoVDistortion());
    m_document->SetTextLayerOrientation(layer, redo ? text->GetOrientation() : text->GetUndoOrientation());
    m_document->SetTextLayerOffset(layer, redo ? text->GetPosition() : text->GetUndoPosition());
    m_document->SetTextLayerRenderMode(layer, redo ? text->GetRenderMode() : text->GetUndoRenderMode());
    m_document->SetTextLayerStyle(layer, redo ? text->GetStyle() : text->GetUndoStyle());
    m_document->SetTextLayerTransformation(layer, redo ? text->GetTransformation() : text->GetUndoTransformation());
    // One step forward for a redo and one back for an undo, so that a pair of them cancels out.
    KLLayerOps::ShiftState(m_document, redo ? 1 : -1);
    // Last, so that the layer is drawn once with all its values in place and not with a mix of old
    // and new.
    KLLayerOps::RenderTextLayer(m_document, layer);
}
