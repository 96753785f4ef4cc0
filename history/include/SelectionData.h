#pragma once
// The layers panel's selection kept around a layer command: redo and undo
// each capture the rows selected before they act (copyCurrentSelection),
// select the rows the previous execution captured (selectNew) and swap the
// two lists (swapSelection), so that undo gives back the selection before
// the redo and redo the one before the undo. Rows are top-level rows of the
// item model behind the selection model; they are positions, not layer ids.
// The lists stay in memory: subclasses write only their own payload.
// GUI thread only.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QVector>

class QItemSelectionModel;

class HISTORY_EXPORT SelectionData : public KeloCommandData
{
public:
    // selectionModel is not owned and may be null; it must outlive the data.
    // value is kept for the creator; none of the operations reads it.
    SelectionData(QItemSelectionModel* selectionModel, int value);
    ~SelectionData() override;
    SelectionData(const SelectionData& other);
    SelectionData& operator=(const SelectionData& other);

    // The rows of the selected indexes, in the model's order, one per selected
    // column; an empty selection keeps the rows captured before.
    void copyCurrentSelection();
    // Clears the selection and the current index, then selects the valid rows
    // of newSelection in order; the last of them becomes current.
    void selectNew();
    // Exchanges the two lists (nothing without a selection model).
    void swapSelection();

protected:
    QItemSelectionModel* selectionModel;
    QVector<int> oldSelection;
    QVector<int> newSelection;
    int value;
};
