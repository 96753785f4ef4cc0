// The mouse, drag and drop of the layer list: it selects rows itself, toggles
// visibility and the mask link from a row's icons, moves the focus between a
// layer and its mask, turns Ctrl+clicks on thumbnails into selections,
// reorders layers by dragged rows and hands dropped files on.
#include "KLLayersListView.h"

#include "KLDocumentModel.h"
#include "KLLayerDelegate.h"
#include "VNDocumentView.h"

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtCore/QScopeGuard>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

// Turns a viewport point into the part of the row it hits. The delegate expects the point relative
// to the row's corner: with a row at (0, 40), a click at (5, 50) is passed as (5, 10). An invalid
// index or a foreign delegate yields NoZone, so callers need not test for either.
int KLLayersListView::ZoneAt(const QModelIndex& index, const QPoint& point) const
{
    auto* delegate = qobject_cast<KLLayerDelegate*>(itemDelegate(index));
    if (!index.isValid() || !delegate)
        return KLLayerDelegate::NoZone;
    const QRect rect = visualRect(index);
    return delegate->MouseClick(index, point - rect.topLeft(), rect);
}

// Mouse events of an item view arrive at its viewport, so tracking has to be switched there as
// well as on the list.
void KLLayersListView::SetMouseTracking(bool on)
{
    setAttribute(Qt::WA_MouseTracking, on);
    viewport()->setMouseTracking(on);
}

// Does the selecting that Qt's own modes would do, as the list rests in NoSelection mode outside
// drags. Shift spans a range, Ctrl toggles one row, and any other combination, Ctrl+Shift
// included, selects just the clicked row.
void KLLayersListView::ClickSelect(const QModelIndex& index, Qt::KeyboardModifiers modifiers)
{
    QItemSelectionModel* selection = selectionModel();
    if (modifiers == Qt::ShiftModifier)
    {
        if (!index.isValid())
            return;
        // Copied before clear() below, which would otherwise lose the row the range starts from.
        const QItemSelection remembered = selection->selection();
        if (selection->hasSelection())
            selection->clear();
        if (remembered.isEmpty())
        {
            selection->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
            return;
        }
        // The range starts at the top of the first remembered block, not at the last clicked row.
        // With rows 3 to 6 selected, Shift+click on 4 leaves 3 and 4; on 8 it gives 3 to 8; on 1
        // it gives 1 to 3.
        const int from = remembered.first().topLeft().row();
        const QItemSelection range(model()->index(std::min(from, index.row()), 0),
                                   model()->index(std::max(from, index.row()), 0));
        // Several rows are selected without a current one, as clear() dropped it. A range of one
        // row, from a Shift+click on its own start, makes that row current too.
        if (range.indexes().size() >= 2)
            selection->select(range, QItemSelectionModel::Select);
        else
            selection->setCurrentIndex(range.indexes().value(0, index), QItemSelectionModel::SelectCurrent);
        return;
    }
    if (modifiers == Qt::ControlModifier)
    {
        if (!selection->hasSelection())
        {
            selection->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
        }
        else if (!selection->isSelected(index))
        {
            // Growing to several rows takes the current index away; the Current flag alone leaves
            // the selected rows as they are.
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Current);
            selection->select(index, QItemSelectionModel::Select);
        }
        else
        {
            selection->select(index, QItemSelectionModel::Deselect);
            const QModelIndexList left = selection->selectedIndexes();
            // Back to one row, that row becomes current again, as after a plain click. With none
            // left, clear() drops the current index as well.
            if (left.size() == 1)
                selection->setCurrentIndex(left.first(), QItemSelectionModel::Current);
            else if (left.isEmpty())
                selection->clear();
        }
        return;
    }
    const QModelIndexList selected = selection->selectedIndexes();
    // Clicking the only selected row changes nothing, so no selection signals go out.
    if (selected.size() == 1 && selected.first() == index)
        return;
    // reset() empties the model without emitting signals, so listeners are not told of a moment
    // with nothing selected.
    selection->reset();
    selection->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
}

// Handles the icons and thumbnails first, then the selection, and ends in the base class, which
// needs the press to start a drag later. Branches that return early keep the base class from
// seeing a press that was only a toggle.
void KLLayersListView::mousePressEvent(QMouseEvent* event)
{
    if (!model())
    {
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    if (m_blockChange)
    {
        event->ignore();
        return;
    }
    KLDocumentModel* layers = LayersModel();
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex index = indexAt(event->pos());
    // A right click outside the selection makes that row the only selected one; inside it, the
    // selection stays whole, so an action can apply to all its rows.
    if (event->button() == Qt::RightButton && index.isValid() && selection && !selection->isSelected(index))
    {
        selection->clear();
        selection->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton)
    {
        m_pressedOnEmpty = false;
        if (!index.isValid() && selection)
        {
            selection->clear();
            event->ignore();
            // Read by mouseMoveEvent, which then holds moves back from the base class until the
            // left button is released.
            m_pressedOnEmpty = true;
            QAbstractItemView::mousePressEvent(event);
            return;
        }
        const bool hotSpot = IsSelectionHotSpot();
        // In the hot spot state the zone is forced to NoZone, so a Ctrl+click meant to make a
        // selection cannot also toggle an icon.
        const int zone = m_pDelegate && layers && !hotSpot ? ZoneAt(index, event->pos()) : int(KLLayerDelegate::NoZone);
        // Without a valid index this wraps round from -1, but ZoneAt then gives NoZone and no
        // branch using the row runs.
        const uint row = uint(index.row());
        if (zone == KLLayerDelegate::VisibilityZone)
        {
            // Returns before ClickSelect, so layers can be shown or hidden without changing which
            // are selected.
            layers->SetVisible(row, !layers->GetVisible(row));
            return;
        }
        // Unlike the visibility icon, the link does not return: the clicked row is selected as
        // well.
        if (zone == KLLayerDelegate::LinkZone)
            layers->SetMaskLinked(row, !layers->GetMaskLinked(row));
        // Has to come before ClickSelect, which would take the Shift as a request for a range. The
        // command wants the layer number, hence row + 1.
        if (zone == KLLayerDelegate::MaskThumbnailZone && event->modifiers() == Qt::ShiftModifier)
        {
            PushMaskEnable(!layers->GetMaskEnabled(row), row + 1);
            event->ignore();
            return;
        }
        if (hotSpot)
        {
            // Looks up the row afresh from the cursor's present position rather than from the
            // event, and leaves the list's selected rows alone.
            const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
            const QModelIndex under = indexAt(point);
            const int underZone = ZoneAt(under, point);
            if (underZone == KLLayerDelegate::LayerThumbnailZone)
                emit MakeSelectionFromLayerTransparency(uint(under.row() + 1));
            else if (underZone == KLLayerDelegate::MaskThumbnailZone)
                emit MakeSelectionFromLayerMask(uint(under.row() + 1));
        }
        else if (selection && index.isValid())
        {
            ClickSelect(index, event->modifiers());
            const QModelIndexList rows = selection->selectedRows();
            // Focus on layer or mask makes sense for a single row only, so a click that leaves
            // several selected does not move it.
            if (rows.size() == 1 && layers)
            {
                const uint single = uint(rows.first().row());
                if (zone == KLLayerDelegate::LayerThumbnailZone)
                {
                    // Layer and mask focus exclude each other, so both flags are set each time.
                    // Choosing the layer also ends the display of a mask in the view.
                    layers->SetMaskSelected(single, false);
                    layers->SetLayerSelected(single, true);
                    if (m_pDocumentView && m_pDocumentView->IsMaskVisible())
                        m_pDocumentView->HideMask();
                }
                else if (zone == KLLayerDelegate::MaskThumbnailZone)
                {
                    layers->SetMaskSelected(single, true);
                    layers->SetLayerSelected(single, false);
                    // Alt alone toggles the mask's display. ClickSelect treats Alt as a plain
                    // click, so the row is already selected by now.
                    if (event->modifiers() == Qt::AltModifier && m_pDocumentView)
                    {
                        if (m_pDocumentView->IsMaskVisible())
                            m_pDocumentView->HideMask();
                        else
                            m_pDocumentView->ShowMask();
                    }
                }
            }
        }
    }
    QAbstractItemView::mousePressEvent(event);
}

void KLLayersListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedOnEmpty = false;
    QListView::mouseReleaseEvent(event);
}

// Qt delivers the second press of a quick pair here instead of to mousePressEvent, so the toggles
// are repeated: two fast clicks on the visibility icon switch it off and on again. Selection is
// left to the first press. The base class is not called, so only the name zone starts editing.
void KLLayersListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_blockChange)
    {
        event->ignore();
        return;
    }
    KLDocumentModel* layers = LayersModel();
    const QModelIndex index = indexAt(event->pos());
    if (event->button() != Qt::LeftButton || !index.isValid() || !m_pDelegate || !layers || IsSelectionHotSpot())
        return;
    const uint row = uint(index.row());
    switch (ZoneAt(index, event->pos()))
    {
    case KLLayerDelegate::VisibilityZone:
        layers->SetVisible(row, !layers->GetVisible(row));
        break;
    case KLLayerDelegate::LinkZone:
        layers->SetMaskLinked(row, !layers->GetMaskLinked(row));
        break;
    case KLLayerDelegate::MaskThumbnailZone:
        if (event->modifiers() == Qt::ShiftModifier)
        {
            PushMaskEnable(!layers->GetMaskEnabled(row), row + 1);
            event->ignore();
        }
        break;
    case KLLayerDelegate::NameZone:
        edit(index);
        break;
    default:
        break;
    }
}

void KLLayersListView::mouseMoveEvent(QMouseEvent* event)
{
    // Kept for startDrag, which gets no event of its own; it must be stored before the base class
    // call below, which may start the drag.
    m_lastButtons = event->buttons();
    if (IsSelectionHotSpot())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // A press on empty space starts no rubber band and no drag.
    if (!m_pressedOnEmpty)
        QAbstractItemView::mouseMoveEvent(event);
}

void KLLayersListView::enterEvent(QEvent* event)
{
    m_mouseInside = true;
    const bool hotSpot = IsSelectionHotSpot();
    if (hotSpot)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // Tracking runs only if the hot spot applies on entry; otherwise moves arrive just while a
    // button is held.
    SetMouseTracking(hotSpot);
    QListView::enterEvent(event);
}

void KLLayersListView::leaveEvent(QEvent* event)
{
    m_mouseInside = false;
    SetMouseTracking(false);
    unsetCursor();
    QListView::leaveEvent(event);
}

// Returns nothing without a document view, so dropped files then take the ordinary item route. In
// a mixed drag the remote addresses are skipped and the local files kept.
QStringList KLLayersListView::LocalFiles(const QMimeData* data) const
{
    QStringList files;
    if (!m_pDocumentView || !data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

void KLLayersListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
    {
        event->acceptProposedAction();
        return;
    }
    // Selection mode is raised for an item drag only. Leaving, dropping and the end of startDrag
    // each put NoSelection back, and a drag that returns raises it again here.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    QAbstractItemView::dragEnterEvent(event);
}

void KLLayersListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
    {
        event->acceptProposedAction();
        return;
    }
    QListView::dragMoveEvent(event);
}

void KLLayersListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QListView::dragLeaveEvent(event);
    // Left in the drag's mode, a Ctrl+click would toggle twice.
    setSelectionMode(QAbstractItemView::NoSelection);
}

void KLLayersListView::dropEvent(QDropEvent* event)
{
    const QStringList files = LocalFiles(event->mimeData());
    if (!files.isEmpty())
    {
        // No mode to restore on this path, since dragEnterEvent accepts files before changing it.
        emit DropFiles(files);
        return;
    }
    QListView::dropEvent(event);
    setSelectionMode(QAbstractItemView::NoSelection);
}

void KLLayersListView::startDrag(Qt::DropActions supportedActions)
{
    // Right button drags are refused, leaving that button to the context menu.
    if (m_lastButtons & Qt::RightButton)
        return;
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAttribute(Qt::WA_MacShowFocusRect, true);
    setFocus(Qt::OtherFocusReason);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Blocks until the drag is over, so the mode set back on the next line does not disturb it.
    QListView::startDrag(supportedActions);
    setSelectionMode(QAbstractItemView::NoSelection);
}

// Checks the whole list of dragged rows before moving anything, so one bad entry refuses the
// entire drop. The guard clears m_drop on every way out.
void KLLayersListView::OnDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, QModelIndex parent)
{
    m_drop = true;
    const auto clear = qScopeGuard([this] { m_drop = false; });
    const QString format = QStringLiteral("application/layers");
    if (!data || !model() || action != Qt::MoveAction || !data->hasFormat(format))
        return;
    // Any program may drag this format: only whole, distinct rows of the list
    // are taken.
    const QByteArray bytes = data->data(format);
    // Each row takes four bytes: 12 bytes are three rows, 10 are refused.
    if (bytes.isEmpty() || bytes.size() % int(sizeof(qint32)) != 0)
        return;
    const int count = model()->rowCount();
    QDataStream stream(bytes);
    QList<int> rows;
    while (!stream.atEnd())
    {
        qint32 dragged = -1;
        stream >> dragged;
        // With four rows in the list, 0 to 3 pass. A repeated row would be moved twice, so it is
        // refused too.
        if (stream.status() != QDataStream::Ok || dragged < 0 || dragged >= count || rows.contains(dragged))
            return;
        rows.append(dragged);
    }
    // Qt gives row -1 for a drop on an item, or on empty space with an invalid parent, which here
    // means below the last row. Any other value is the gap above that row. At least one row passed
    // the checks, so count - 1 is not negative.
    if (row == -1)
        MoveRowsUnder(rows, parent.isValid() ? parent.row() : count - 1);
    else
        MoveRowsOver(rows, row);
}
