// The layer order operations of the layer list: bring to front or forward,
// send to back or backward, reverse, and the moves behind a drop of rows.
// Each makes one command that gives the document its complete new order.
#include "KLLayersListView.h"

#include "ChangeLayersSequence.h"
#include "ChangeLayersSequenceData.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "private/KLLayerListMoves.h"

#include <QtCore/QItemSelectionModel>

#include <algorithm>

namespace
{
// Builds the unchanged order that the moves then rearrange: a count of 4 gives 0, 1, 2, 3. The
// type parameter serves rows as int and document indexes as unsigned int.
template <class T>
QList<T> LayerOrderIdentity(int count)
{
    QList<T> list;
    for (int i = 0; i < count; ++i)
        list.append(T(i));
    return list;
}
} // namespace

// Expects the order to name all document indexes, not just the moved ones. PushCommand takes over
// the command and its data.
void KLLayersListView::PushSequence(const QList<unsigned int>& order, const QList<int>& rows, bool layerFocus,
                                    const QString& text)
{
    KLDocumentModel* layers = LayersModel();
    if (!layers || !layers->GetDocument())
        return;
    auto* command = new ChangeLayersSequence(layers, selectionModel());
    command->setText(text);
    PushCommand(command, new ChangeLayersSequenceData(order, rows, layerFocus));
}

// Makes the same move in two lists: one of rows, to learn where the moved rows end up, and one of
// document indexes, which becomes the new order. Document indexes are one higher than rows, so
// both the moved items and the target are shifted by 1 for the second list. An empty row list
// makes no command.
void KLLayersListView::MoveRows(const QList<int>& rows, int target, bool over)
{
    KLDocumentModel* layers = LayersModel();
    KLDocumentInterface* document = Document();
    if (!layers || !document || rows.isEmpty())
        return;
    QList<int> rowOrder = LayerOrderIdentity<int>(layers->rowCount());
    QList<unsigned int> order = LayerOrderIdentity<unsigned int>(int(document->GetLayersCount()));
    QList<int> indexes;
    for (int row : rows)
        indexes.append(row + 1);
    if (over)
    {
        KLLayerListMoves::MoveListItemsOver(rows, target, rowOrder);
        KLLayerListMoves::MoveListItemsOver(indexes, target + 1, order);
    }
    else
    {
        KLLayerListMoves::MoveListItemsUnder(rows, target, rowOrder);
        KLLayerListMoves::MoveListItemsUnder(indexes, target + 1, order);
    }
    // Finds the new positions of the moved rows. If moving row 2 turned the row order into 2, 0,
    // 1, the old row 2 is found at position 0, so the new row is 0.
    QList<int> newRows;
    for (int position = 0; position < rowOrder.size(); ++position)
        if (rows.contains(rowOrder.at(position)))
            newRows.append(position);
    // A single row keeps the state that the model reports for it; for several rows the direction
    // of the move decides.
    const bool layerFocus = rows.size() == 1 ? layers->GetLayerSelected(unsigned(rows.first())) : over;
    PushSequence(order, newRows, layerFocus, rows.size() < 2 ? tr("Move layer") : tr("Move layers"));
}

void KLLayersListView::MoveRowsOver(const QList<int>& rows, int target)
{
    MoveRows(rows, target, true);
}

void KLLayersListView::MoveRowsUnder(const QList<int>& rows, int target)
{
    MoveRows(rows, target, false);
}

void KLLayersListView::OnBringToFront()
{
    MoveRowsOver(SelectedRowList(), 0);
}

// Sorting makes the first entry the topmost row. Rows 3 and 1 give target 0; a selection that
// already includes row 0 would give -1, which is raised to 0.
void KLLayersListView::OnBringForward()
{
    QList<int> rows = SelectedRowList();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    MoveRowsOver(rows, std::max(0, rows.first() - 1));
}

void KLLayersListView::OnSendToBack()
{
    if (model())
        MoveRowsUnder(SelectedRowList(), model()->rowCount() - 1);
}

// Mirror of OnBringForward, measured from the lowest selected row: in a list of five, rows 1 and 3
// give target 4, and with row 4 selected the target is held at 4.
void KLLayersListView::OnSendBackward()
{
    QList<int> rows = SelectedRowList();
    if (rows.isEmpty() || !model())
        return;
    std::sort(rows.begin(), rows.end());
    MoveRowsUnder(rows, std::min(rows.last() + 1, model()->rowCount() - 1));
}

void KLLayersListView::OnReverse()
{
    KLDocumentInterface* document = Document();
    const QList<int> rows = SelectedRowList();
    if (!document || rows.isEmpty())
        return;
    QList<unsigned int> order = LayerOrderIdentity<unsigned int>(int(document->GetLayersCount()));
    QList<int> indexes;
    for (int row : rows)
        indexes.append(row + 1);
    KLLayerListMoves::ReverseListItems(indexes, order);
    // The rows are passed on unchanged, since the reversal exchanges layers among the same places.
    PushSequence(order, rows, true, rows.size() < 2 ? tr("Reverse layer") : tr("Reverse layers"));
}
