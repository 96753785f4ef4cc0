/*
 * Remembers selected rows as two lists, old and new, and can put the new one back into a Qt
 * selection model. copyCurrentSelection fills the old list, swapSelection exchanges the two, and
 * selectNew applies the new one; swapping and then selecting therefore brings back the copied
 * rows.
 */
#include "SelectionData.h"

#include <QtCore/QItemSelectionModel>

SelectionData::SelectionData(QItemSelectionModel* selectionModel, int value)
    : selectionModel(selectionModel)
    , value(value)
{
}

SelectionData::~SelectionData() = default;

SelectionData::SelectionData(const SelectionData& other)
    : KeloCommandData(other)
    , selectionModel(other.selectionModel)
    , oldSelection(other.oldSelection)
    , newSelection(other.newSelection)
    , value(other.value)
{
}

SelectionData& SelectionData::operator=(const SelectionData& other)
{
    // Copies the base part, which the assignments below do not cover.
    KeloCommandData::operator=(other);
    selectionModel = other.selectionModel;
    oldSelection = other.oldSelection;
    newSelection = other.newSelection;
    value = other.value;
    return *this;
}

void SelectionData::copyCurrentSelection()
{
    if (!selectionModel)
        return;
    const QModelIndexList selected = selectionModel->selectedIndexes();
    // An empty selection leaves the earlier oldSelection untouched instead of clearing it.
    if (selected.isEmpty())
        return;
    oldSelection.clear();
    // Only the row is kept, so a row with two selected columns is listed twice.
    for (const QModelIndex& index : selected)
        oldSelection.append(index.row());
}

void SelectionData::selectNew()
{
    if (!selectionModel)
        return;
    // Also drops the current index. It runs before the list is looked at, so an empty newSelection
    // ends with nothing selected.
    selectionModel->clear();
    QAbstractItemModel* model = selectionModel->model();
    const int count = newSelection.size();
    for (int i = 0; i < count; ++i)
    {
        const QModelIndex index = model ? model->index(newSelection.at(i), 0, QModelIndex()) : QModelIndex();
        // Rows that no longer exist are skipped. Select adds to the selection, so earlier rows
        // stay selected and the last valid one becomes the current index.
        if (index.isValid())
            selectionModel->setCurrentIndex(index, QItemSelectionModel::Select);
    }
}

void SelectionData::swapSelection()
{
    if (selectionModel)
        oldSelection.swap(newSelection);
}
