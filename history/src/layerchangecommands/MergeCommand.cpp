/*
 * Adds a finished merge image as a new layer on redo and deletes that layer again on undo. The
 * image and its placing come from the command data; the panel selection is kept in the command,
 * saved before the layer is added and restored after it is deleted. The merged layers themselves
 * are not touched here.
 */
#include "MergeCommand.h"

#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLayerOpsSupport.h"
#include "KLPanelSelection.h"
#include "MergeCommandData.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>

namespace
{
const char* const kMergePath = "src\\layerchangecommands\\mergecommand";

// Sets document as well as answering the data, so a caller may use document once the result is not
// null.
MergeCommandData* MergeData(KLDocumentModel* model, KeloCommandData* data, KLDocumentInterface*& document)
{
    document = model ? model->GetDocument() : nullptr;
    return KLLayerOps::Checked<MergeCommandData>(document, data, kMergePath,
                                                 document ? QStringLiteral("Error input data.")
                                                          : QStringLiteral("Wrong document."));
}
} // namespace

MergeCommand::MergeCommand(KLDocumentModel* model, QItemSelectionModel* selection)
    : m_model(model)
    , m_selection(selection)
{
}

MergeCommand::~MergeCommand() = default;

void MergeCommand::RedoExecute(KeloCommandData* data)
{
    KLDocumentInterface* document = nullptr;
    MergeCommandData* merge = MergeData(m_model, data, document);
    if (!merge)
        return;
    // Has to run before AddLayer and SelectMerge, which change the rows and the selection that
    // undo must bring back.
    SaveSelection();
    document->AddLayer(QObject::tr("Merge layer"), merge->MergeResult(), merge->MergePos(), merge->BlendMode(),
                       merge->Opacity(), merge->LayerID());
    // Rows lie one below layer IDs: a merge layer with ID 3 is selected at row 2.
    SelectMerge(int(merge->LayerID()) - 1);
}

void MergeCommand::UndoExecute(KeloCommandData* data)
{
    KLDocumentInterface* document = nullptr;
    MergeCommandData* merge = MergeData(m_model, data, document);
    if (!merge)
        return;
    document->DeleteLayer(merge->LayerID());
    RestoreSelection();
}

void MergeCommand::SaveSelection()
{
    KLPanelSelection saved;
    saved.layerPart = m_savedLayerPart;
    saved.Save(m_model, m_selection);
    m_savedRows = saved.rows;
    m_savedLayerPart = saved.layerPart;
}

void MergeCommand::RestoreSelection()
{
    KLPanelSelection saved;
    saved.rows = m_savedRows;
    saved.layerPart = m_savedLayerPart;
    saved.Restore(m_model, m_selection);
}

void MergeCommand::SelectMerge(int row)
{
    if (!m_model || !m_selection)
        return;
    KLPanelSelection::ClearPanel(m_model, m_selection);
    const QModelIndex index = m_model->index(row, 0);
    // The panel has already been cleared, so an invalid row, such as -1 from layer ID 0, leaves
    // nothing selected by this method.
    if (!index.isValid())
        return;
    m_selection->select(index, QItemSelectionModel::Select);
    m_model->SetLayerSelected(unsigned(row), true);
}
