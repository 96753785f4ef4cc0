/*
 * Reorders the layers of a document and can put the former order back. Both directions fetch their
 * data through SequenceData, which refuses a sequence that is not a full order of the present
 * layers. Redo saves the panel selection, applies the sequence and selects the rows stored in the
 * data; undo applies the inverse and selects the rows saved by the last redo, so a redo has to
 * come first.
 */
#include "ChangeLayersSequence.h"

#include "ChangeLayersSequenceData.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLayerOpsSupport.h"
#include "KLPanelSelection.h"

#include <QtCore/QItemSelectionModel>

#include <vector>

namespace
{
const char* const kSequencePath = "src\\layerchangecommands\\changelayerssequence";

// Whether sequence puts every one of count layers somewhere, the composite first.
bool SequenceIsOrder(const QList<unsigned int>& sequence, unsigned int count)
{
    // With the size equal to count, entries in range and no repeats, each layer must occur once.
    // For four layers 0, 2, 3, 1 passes, while 0, 2, 2, 1 fails at the second 2.
    if (unsigned(sequence.size()) != count || sequence.isEmpty() || sequence.first() != 0)
        return false;
    std::vector<bool> seen(count, false);
    for (unsigned int entry : sequence)
    {
        // The range test comes first because it guards the access to seen.
        if (entry >= count || seen[entry])
            return false;
        seen[entry] = true;
    }
    return true;
}

// The data and the document when both are usable; logs otherwise.
ChangeLayersSequenceData* SequenceData(KLDocumentModel* model, KeloCommandData* data, KLDocumentInterface*& document,
                                       const QString& refusal)
{
    document = model ? model->GetDocument() : nullptr;
    if (!data || data->GetDataType() != ChangeLayersSequenceData::DataType)
        return nullptr;
    if (!document)
    {
        KLLayerOps::LogError(kSequencePath, QStringLiteral("Wrong document."));
        return nullptr;
    }
    // The type check above is what permits this cast.
    auto* sequence = static_cast<ChangeLayersSequenceData*>(data);
    if (!SequenceIsOrder(sequence->GetRedoSequence(), document->GetLayersCount()))
    {
        KLLayerOps::LogError(kSequencePath, refusal);
        return nullptr;
    }
    return sequence;
}
} // namespace

ChangeLayersSequence::ChangeLayersSequence(KLDocumentModel* model, QItemSelectionModel* selection)
    : m_model(model)
    , m_selection(selection)
{
}

ChangeLayersSequence::~ChangeLayersSequence() = default;

void ChangeLayersSequence::RedoExecute(KeloCommandData* data)
{
    KLDocumentInterface* document = nullptr;
    ChangeLayersSequenceData* sequence =
        SequenceData(m_model, data, document, QStringLiteral("Cannot redo change layers seq."));
    if (!sequence)
        return;
    // Must precede the reordering, since the saved rows refer to the order before it.
    SaveUndoSel();
    document->SetLayersSequence(sequence->GetRedoSequence());
    RestoreRedoSel(sequence->GetSelectedRows(), sequence->IsLayerSel());
    KLLayerOps::ShiftState(document, 1);
}

void ChangeLayersSequence::UndoExecute(KeloCommandData* data)
{
    KLDocumentInterface* document = nullptr;
    ChangeLayersSequenceData* sequence =
        SequenceData(m_model, data, document, QStringLiteral("Cannot undo change layers seq."));
    if (!sequence)
        return;
    const QList<unsigned int> redo = sequence->GetRedoSequence();
    QList<unsigned int> inverse;
    inverse.reserve(redo.size());
    // reserve only allots memory; the entries must exist before the loop below writes them out of
    // order.
    for (int i = 0; i < redo.size(); ++i)
        inverse.append(0);
    // Swaps position and value: 0, 2, 3, 1 gives 0, 3, 1, 2. The order check guarantees that each
    // entry is written once and within range.
    for (int i = 0; i < redo.size(); ++i)
        inverse[int(redo.at(i))] = unsigned(i);
    document->SetLayersSequence(inverse);
    RestoreUndoSel();
    KLLayerOps::ShiftState(document, -1);
}

void ChangeLayersSequence::SaveUndoSel()
{
    if (!m_selection)
        return;
    KLPanelSelection saved;
    // Starts from the last known part, which remains if Save does not set one.
    saved.layerPart = m_savedLayerPart;
    saved.Save(m_model, m_selection);
    m_savedRows = saved.rows;
    m_savedLayerPart = saved.layerPart;
}

void ChangeLayersSequence::RestoreUndoSel()
{
    RestoreRedoSel(m_savedRows, m_savedLayerPart);
}

void ChangeLayersSequence::RestoreRedoSel(const QList<int>& rows, bool layerSelected)
{
    if (!m_selection || !m_model)
        return;
    m_selection->clear();
    for (int row : rows)
    {
        KLPanelSelection::SelectRows(m_model, m_selection, {row});
        // A negative row would become a huge layer number in the unsigned casts below.
        if (row < 0)
            continue;
        m_model->SetLayerSelected(unsigned(row), false);
        if (KLPanelSelection::RowHasMask(m_model, row))
            m_model->SetMaskSelected(unsigned(row), false);
    }
    // The loop has cleared the part marks of the rows; only a single selected row gets its layer
    // or mask marked again.
    if (rows.size() == 1)
        KLPanelSelection::MarkPart(m_model, rows.first(), layerSelected);
}
