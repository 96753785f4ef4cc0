/*
 * A path list that can be locked against mouse input and that keeps a path selected when rows are
 * removed. While blocked it shows the forbidden cursor and ignores presses and double clicks,
 * which then pass to the parent widget.
 */
#include "PathListView.h"

#include <QtGui/QMouseEvent>

PathListView::PathListView(QWidget* parent)
    : QListView(parent)
{
}

void PathListView::OnBlockOrderOperations(bool block)
{
    m_blocked = block;
    if (block)
        setCursor(Qt::ForbiddenCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void PathListView::mousePressEvent(QMouseEvent* event)
{
    if (m_blocked)
    {
        event->ignore();
        return;
    }
    // A left click on the empty area drops the selection.
    if (event->button() == Qt::LeftButton && !indexAt(event->pos()).isValid() && selectionModel())
        selectionModel()->clearSelection();
    QListView::mousePressEvent(event);
}

void PathListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_blocked)
    {
        event->ignore();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

// Picks the remaining selection before the base class handles the removal, while the old row
// numbers are still valid. A current row outside the removed range stays selected. Otherwise the
// row above the range is selected, or the one below it when the range starts at 0: of five rows,
// removing 2 to 3 selects 1 and removing 0 to 1 selects 2. When every row goes, nothing is
// selected.
void PathListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QItemSelectionModel* selection = selectionModel();
    QAbstractItemModel* paths = model();
    if (selection && paths)
    {
        const QModelIndex current = selection->currentIndex();
        const int row = current.row();
        if (current.isValid() && (row < start || row > end))
        {
            if (!selection->isSelected(current))
                selection->select(current, QItemSelectionModel::Select | QItemSelectionModel::Current);
        }
        else if (current.isValid())
        {
            QModelIndex neighbour;
            if (start > 0)
                neighbour = paths->index(start - 1, 0, rootIndex());
            else if (end < paths->rowCount(rootIndex()) - 1)
                neighbour = paths->index(end + 1, 0, rootIndex());
            if (neighbour.isValid())
                selection->select(neighbour, QItemSelectionModel::Select | QItemSelectionModel::Current);
        }
    }
    QListView::rowsAboutToBeRemoved(parent, start, end);
}
