#pragma once
// Puts all layers of a document into a new order in one step
// (ChangeLayersSequenceData): redo applies the sequence and selects the rows
// of the data, undo applies the inverse and selects the rows that were
// selected before the redo. Redo raises the document state by one, undo
// lowers it. A sequence that is not a permutation of the document's indices
// with 0 first is refused and logged; a layers model without a document logs
// "Wrong document.".

#include "history_export.h"

#include "KeloCommand.h"

#include <QtCore/QList>

class KLDocumentModel;
class QItemSelectionModel;

class HISTORY_EXPORT ChangeLayersSequence : public KeloCommand
{
public:
    // Neither model is owned; both must outlive the command.
    ChangeLayersSequence(KLDocumentModel* model, QItemSelectionModel* selection);
    ~ChangeLayersSequence() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    void SaveUndoSel();
    void RestoreUndoSel();
    void RestoreRedoSel(const QList<int>& rows, bool layerSelected);

    KLDocumentModel* m_model;
    QItemSelectionModel* m_selection;
    QList<int> m_savedRows;
    bool m_savedLayerPart = false;
};
