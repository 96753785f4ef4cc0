/*
 * Saves and restores what is selected in the layers panel, which lives in two places: the
 * selection model holds the rows, the layers model the marks for layer or mask. Restore therefore
 * clears both, selects the rows again and marks the part last.
 */
#include "KLPanelSelection.h"

#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"

#include <QtCore/QItemSelectionModel>

void KLPanelSelection::Save(const KLDocumentModel* model, const QItemSelectionModel* selection)
{
    // Emptied before the check, so a save without models leaves no rows from an earlier one.
    rows.clear();
    if (!model || !selection)
        return;
    for (const QModelIndex& index : selection->selectedIndexes())
        rows.append(index.row());
    // For zero or several rows layerPart keeps its former value, which Restore does not read in
    // that case.
    if (rows.size() == 1)
        layerPart = model->GetLayerSelected(unsigned(rows.first()));
}

void KLPanelSelection::Restore(KLDocumentModel* model, QItemSelectionModel* selection) const
{
    if (!model || !selection)
        return;
    ClearPanel(model, selection);
    SelectRows(model, selection, rows);
    if (rows.size() == 1)
        MarkPart(model, rows.first(), layerPart);
}

void KLPanelSelection::ClearPanel(KLDocumentModel* model, QItemSelectionModel* selection)
{
    if (!model || !selection)
        return;
    // The marks go first, because the selection model is what tells which rows carry them.
    for (const QModelIndex& index : selection->selectedIndexes())
    {
        if (RowHasMask(model, index.row()))
            model->SetMaskSelected(unsigned(index.row()), false);
        model->SetLayerSelected(unsigned(index.row()), false);
    }
    selection->clear();
}

void KLPanelSelection::SelectRows(KLDocumentModel* model, QItemSelectionModel* selection, const QList<int>& rows)
{
    if (!model || !selection)
        return;
    for (int row : rows)
    {
        const QModelIndex index = model->index(row, 0);
        // Select adds to the present selection, so Restore has to clear it beforehand.
        if (index.isValid())
            selection->select(index, QItemSelectionModel::Select);
    }
}

void KLPanelSelection::MarkPart(KLDocumentModel* model, int row, bool layerPart)
{
    if (row < 0)
        return;
    model->SetLayerSelected(unsigned(row), layerPart);
    // For a masked layer exactly one part ends up marked: layerPart false unmarks the layer and
    // marks the mask.
    if (RowHasMask(model, row))
        model->SetMaskSelected(unsigned(row), !layerPart);
}

bool KLPanelSelection::RowHasMask(const KLDocumentModel* model, int row)
{
    const KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    // Rows start at 0 and the layers they show at 1, so row 2 asks about layer 3.
    return document && row >= 0 && document->HasMask(unsigned(row + 1));
}
