#pragma once
// The layers panel's selection as the new-layer, merge and layer order
// commands keep it: the selected rows of the layers model (row = layer index
// - 1) and, with exactly one row, whether its layer (true) or its mask
// (false) is the selected part. Nothing happens without a selection model or
// a layers model. GUI thread only.

#include <QtCore/QList>

class KLDocumentModel;
class QItemSelectionModel;

struct KLPanelSelection
{
    QList<int> rows;
    bool layerPart = false;

    // The selected rows in the selection model's order; with exactly one,
    // the part marked on it.
    void Save(const KLDocumentModel* model, const QItemSelectionModel* selection);
    // Clears the panel, selects the kept rows and, with exactly one, marks
    // the kept part.
    void Restore(KLDocumentModel* model, QItemSelectionModel* selection) const;

    // Unmarks the layer and mask of every selected row, then clears the
    // selection model.
    static void ClearPanel(KLDocumentModel* model, QItemSelectionModel* selection);
    // Selects column 0 of each valid row, in order.
    static void SelectRows(KLDocumentModel* model, QItemSelectionModel* selection, const QList<int>& rows);
    // Marks the layer part of row as layerPart and its mask, when the layer
    // has one, as the other part.
    static void MarkPart(KLDocumentModel* model, int row, bool layerPart);
    // Whether the document's layer behind row has a mask.
    static bool RowHasMask(const KLDocumentModel* model, int row);
};
