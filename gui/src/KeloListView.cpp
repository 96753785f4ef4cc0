/*
 * Item view that lays out the model's first column as a grid of thumbnails or as full-width rows.
 * Cell size follows from the mode, the spacing and the viewport width, and is worked out anew on
 * each use instead of being stored. indexAt() and visualRect() turn points into rows and back, and
 * must agree because painting, scrolling, tooltips and the mouse cursor build on them. Scroll bar
 * values are pixel offsets. Selections are not drawn; the current item gets a dashed frame.
 */
#include "KeloListView.h"

#include "KLLog.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

namespace
{
const char* const kListViewSource = "src\\KeloListView";
const int kSmallImage = 24;
const int kLargeImage = 48;
} // namespace

KeloListView::KeloListView(QWidget* parent)
    : QAbstractItemView(parent)
{
    setAttribute(Qt::WA_MouseTracking, true);
}

KeloListView::~KeloListView() = default;

void KeloListView::SetViewMode(KeloListView::ViewMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    const QRect cell = GetItemRect();
    // Scroll values are pixels, so a step of one cell moves the view by a whole line or column.
    horizontalScrollBar()->setSingleStep(cell.width());
    verticalScrollBar()->setSingleStep(cell.height());
    viewport()->update();
}

KeloListView::ViewMode KeloListView::GetViewMode() const
{
    return m_mode;
}

void KeloListView::SetSpacing(int spacing)
{
    // Negative spacing would shrink the cell: -12 around a 24 pixel image gives a height of 0, by
    // which indexAt() divides.
    if (spacing == m_spacing || spacing < 0)
        return;
    m_spacing = spacing;
    viewport()->update();
}

int KeloListView::GetSpacing() const
{
    return m_spacing;
}

bool KeloListView::IsThumbnailMode() const
{
    return m_mode == SmallThumbnail || m_mode == LargeThumbnail;
}

int KeloListView::ImageSide() const
{
    // TextOnly gets the small size too; it draws no image, but its row height comes from this.
    return (m_mode == LargeThumbnail || m_mode == LargeList) ? kLargeImage : kSmallImage;
}

QRect KeloListView::GetItemRect() const
{
    // Spacing goes on both sides of the image: 48 with a spacing of 4 gives 56.
    const int side = ImageSide() + 2 * m_spacing;
    return QRect(0, 0, IsThumbnailMode() ? side : viewport()->width(), side);
}

int KeloListView::PerLine() const
{
    if (!IsThumbnailMode())
        return 1;
    const int width = GetItemRect().width();
    // Only whole cells count: a viewport 200 wide with cells of 56 holds 3.
    const int perLine = width > 0 ? viewport()->width() / width : 0;
    // Never below 1, since GetRealHeight(), indexAt() and visualRect() divide by it. A viewport
    // narrower than one cell still gets one column.
    return perLine > 0 ? perLine : 1;
}

int KeloListView::GetRealWidth() const
{
    return GetItemRect().width() * PerLine() + 2;
}

int KeloListView::GetRealHeight() const
{
    if (!model())
        return 0;
    const int rows = model()->rowCount(rootIndex());
    const int perLine = PerLine();
    // Rounds up so that a partly filled last line counts: 7 rows at 3 per line make (7 + 2) / 3 =
    // 3 lines, and with cells of 56 a height of 170.
    return (rows + perLine - 1) / perLine * GetItemRect().height() + 2;
}

// The widget's own size, not the viewport's, is the reference.
void KeloListView::UpdateScrollRanges()
{
    horizontalScrollBar()->setRange(0, GetRealWidth() - width());
    // When the content fits, the difference is negative and setRange() raises the maximum to 0,
    // which leaves nothing to scroll.
    verticalScrollBar()->setRange(0, GetRealHeight() - height());
}

void KeloListView::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    // Has to follow the base call, because the height is computed from model(), which returns the
    // new model only then.
    UpdateScrollRanges();
}

QModelIndex KeloListView::indexAt(const QPoint& point) const
{
    if (!model())
        return QModelIndex();
    const QRect cell = GetItemRect();
    int row;
    switch (m_mode) {
    case SmallThumbnail:
    case LargeThumbnail: {
        const int column = (point.x() + horizontalOffset()) / cell.width();
        const int line = (point.y() + verticalOffset()) / cell.height();
        const int perLine = PerLine();
        row = column < perLine ? line * perLine + column : -1;
        break;
    }
    case TextOnly:
    case SmallList:
    case LargeList:
        row = (verticalOffset() + point.y()) / cell.height();
        break;
    default:
        KL_LOG_ERROR(kListViewSource, QStringLiteral("Wrong view type."));
        return QModelIndex();
    }
    // Row -1 or one past the end gives an invalid index, which callers take as no item at that
    // point.
    return model()->index(row, 0, rootIndex());
}

QRect KeloListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid())
        return QRect();
    QRect cell = GetItemRect();
    switch (m_mode) {
    case SmallThumbnail:
    case LargeThumbnail: {
        const int perLine = PerLine();
        cell.moveTo(cell.width() * (index.row() % perLine) - horizontalOffset(),
                    (index.row() / perLine) * cell.height() - verticalOffset());
        return cell;
    }
    case TextOnly:
    case SmallList:
    case LargeList:
        // A row is as wide as the viewport, so the horizontal offset is left out.
        cell.moveTo(0, index.row() * cell.height() - verticalOffset());
        return cell;
    default:
        KL_LOG_ERROR(kListViewSource, QStringLiteral("Wrong view type."));
        return QRect();
    }
}

void KeloListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const QRect cell = visualRect(index);
    const QRect area = viewport()->rect();
    int value = verticalScrollBar()->value();
    if (hint == PositionAtTop) {
        // visualRect() is relative to the current scroll position, so its top is a distance to add
        // to the value.
        value += cell.top();
    } else if (hint == EnsureVisible && !area.contains(cell)) {
        // Scrolls no further than needed. In a viewport 100 high, a cell of 56 with its top at 80
        // ends at 135 and moves the view by 135 - 99 = 36; one starting at -20 moves it back by
        // 20.
        if (area.contains(cell.topLeft()) || cell.top() >= area.top())
            value += cell.bottom() - area.bottom();
        else
            value += cell.top();
    }
    horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    verticalScrollBar()->setValue(value);
}

void KeloListView::paintEvent(QPaintEvent* event)
{
    if (!model()) {
        QAbstractItemView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    const int side = ImageSide();
    // Text starts 2 pixels after the image: spacing 4 and side 24 give 30.
    const int textStart = m_mode == TextOnly ? 2 : m_spacing + side + 2;
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    const QRect area = viewport()->rect();
    // Starts with the item in the viewport's top left corner, so rows scrolled off above cost
    // nothing.
    for (QModelIndex index = indexAt(QPoint(0, 0)); index.isValid();
         index = model()->index(index.row() + 1, 0, rootIndex())) {
        const QRect cell = visualRect(index);
        // Cells run downwards in row order, so the first one outside the viewport ends the
        // painting.
        if (!cell.intersects(area))
            break;
        if (m_mode != TextOnly) {
            const QVariant decoration = index.data(Qt::DecorationRole);
            // Only a QIcon is drawn; a decoration of another type, such as a pixmap or colour,
            // leaves the space blank.
            if (decoration.userType() == QMetaType::QIcon) {
                const QIcon icon = decoration.value<QIcon>();
                if (!icon.isNull())
                    icon.paint(&painter, QRect(cell.left() + m_spacing, cell.top() + m_spacing, side, side),
                               Qt::AlignCenter, QIcon::Normal, QIcon::Off);
            }
        }
        if (!IsThumbnailMode()) {
            const QVariant display = index.data(Qt::DisplayRole);
            if (display.userType() == QMetaType::QString && !display.toString().isNull())
                painter.drawText(QRect(QPoint(cell.left() + textStart, cell.top()), cell.bottomRight()),
                                 Qt::AlignLeft | Qt::AlignVCenter, display.toString());
        }
        if (index == current) {
            painter.save();
            painter.setPen(QPen(QBrush(Qt::darkGray, Qt::SolidPattern), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
            // Pulled in because drawRect() puts its right and bottom lines one pixel beyond the
            // rectangle; this keeps the frame inside the cell.
            painter.drawRect(cell.adjusted(1, 1, -1, -1));
            painter.restore();
        }
    }
}

void KeloListView::resizeEvent(QResizeEvent* event)
{
    UpdateScrollRanges();
    QAbstractItemView::resizeEvent(event);
}

void KeloListView::UpdatePointer(const QPoint& point)
{
    viewport()->setCursor(indexAt(point).isValid() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
}

void KeloListView::mouseMoveEvent(QMouseEvent* event)
{
    UpdatePointer(event->pos());
    QAbstractItemView::mouseMoveEvent(event);
}

void KeloListView::enterEvent(QEvent* event)
{
    // The global cursor position is mapped to the viewport because indexAt() expects viewport
    // coordinates.
    UpdatePointer(viewport()->mapFromGlobal(QCursor::pos()));
    QAbstractItemView::enterEvent(event);
}

bool KeloListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const QVariant display = index.data(Qt::DisplayRole);
            if (display.userType() == QMetaType::QString && !display.toString().isNull()) {
                QToolTip::showText(viewport()->mapToGlobal(help->pos()), display.toString());
                // Handled here, the event doesn't reach the base class; items without text fall
                // through to it.
                return true;
            }
        }
    }
    return QAbstractItemView::viewportEvent(event);
}

void KeloListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    UpdateScrollRanges();
    QAbstractItemView::rowsInserted(parent, start, end);
}

void KeloListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    UpdateScrollRanges();
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

QModelIndex KeloListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    int step = 0;
    if (cursorAction == MoveUp || cursorAction == MoveLeft || cursorAction == MovePrevious)
        step = -1;
    else if (cursorAction == MoveDown || cursorAction == MoveRight || cursorAction == MoveNext)
        step = 1;
    if (!selectionModel() || !model())
        return QModelIndex();
    const QModelIndex current = selectionModel()->currentIndex();
    // Moves go by model row, also in the grid. An action without a step, or a move past either
    // end, returns the current index unchanged.
    const int row = current.row() + step;
    if (!current.isValid() || row < 0 || row >= model()->rowCount(rootIndex()))
        return current;
    return model()->index(row, current.column(), rootIndex());
}

int KeloListView::horizontalOffset() const
{
    return horizontalScrollBar() ? horizontalScrollBar()->value() : 0;
}

int KeloListView::verticalOffset() const
{
    return verticalScrollBar() ? verticalScrollBar()->value() : 0;
}

bool KeloListView::isIndexHidden(const QModelIndex& index) const
{
    return !index.isValid();
}

// Qt calls this when the mouse presses or drags over items. The empty body means that selects
// nothing, though the base class still moves the current index.
void KeloListView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags)
{
}

QRegion KeloListView::visualRegionForSelection(const QItemSelection&) const
{
    // Empty, in keeping with paintEvent(), which draws no selection.
    return QRegion();
}
