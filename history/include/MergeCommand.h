#pragma once
// The half of a layer merge that adds the merged result (MergeCommandData):
// redo inserts the composed image as the raster layer "Merge layer" and
// selects it; undo deletes it and selects the rows selected before the redo.
// The document state is the business of the removal pushed with it. A layers
// model without a document logs "Wrong document."; data of another class
// logs "Error input data.".

#include "history_export.h"

#include "KeloCommand.h"

#include <QtCore/QList>

class KLDocumentModel;
class QItemSelectionModel;

class HISTORY_EXPORT MergeCommand : public KeloCommand
{
public:
    // Neither model is owned; both must outlive the command. selection may
    // be null.
    MergeCommand(KLDocumentModel* model, QItemSelectionModel* selection);
    ~MergeCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    void SaveSelection();
    void RestoreSelection();
    void SelectMerge(int row);

    KLDocumentModel* m_model;
    QItemSelectionModel* m_selection;
    QList<int> m_savedRows;
    bool m_savedLayerPart = false;
};
