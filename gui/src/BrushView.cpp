/*
 * Shows brushes as a grid of thumbnails in the order they were added and tracks the selected one.
 * The list order holds the sequence, items maps each brush to its scene item, and current points
 * at the selected item; adding, removing and clearing must keep the three in step. Mouse presses
 * arrive through an event filter on the scene. Both they and SelectBrush move the selection, set
 * current and emit BrushSelect. The brushes themselves are not deleted here.
 */
#include "BrushView.h"

#include "BrushGraphicsItem.h"

#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

BrushView::BrushView(QWidget* parent)
    : QGraphicsView(parent)
{
    auto* scene = new QGraphicsScene(this);
    scene->setBackgroundBrush(backgroundBrush());
    setScene(scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scene->installEventFilter(this);
}

BrushView::~BrushView() = default;

bool BrushView::AddBrush(IBrush* brush)
{
    // Refusing duplicates keeps one item per brush, which the lookups by brush rely on.
    if (!brush || items.contains(brush))
        return false;
    auto* item = new BrushGraphicsItem(brush, itemSize);
    scene()->addItem(item);
    connect(item, &BrushGraphicsItem::Selected, this, &BrushView::SlotBrushSelected);
    order.append(brush);
    items.insert(brush, item);
    LayoutItems();
    return true;
}

void BrushView::RemoveBrush(IBrush* brush)
{
    BrushGraphicsItem* item = items.value(brush);
    if (!brush || !item)
        return;
    scene()->removeItem(item);
    // The item leaves the scene at once but lives until the event loop runs again, so a removal
    // made from a slot of its own signal does not destroy it in mid-call.
    item->deleteLater();
    order.removeOne(brush);
    items.remove(brush);
    if (current == item)
        current = nullptr;
    LayoutItems();
}

void BrushView::Clear()
{
    qDeleteAll(items);
    items.clear();
    order.clear();
    current = nullptr;
    SelectBrush(nullptr);
}

bool BrushView::SelectBrush(const IBrush* brush)
{
    QGraphicsScene* scene = this->scene();
    if (!scene)
        return false;
    BrushGraphicsItem* item = items.value(const_cast<IBrush*>(brush));
    if (brush && item)
    {
        // No signal for a brush that is selected already, so a listener that calls back with the
        // same brush does not loop.
        if (item->isSelected())
            return true;
        scene->clearSelection();
        item->setSelected(true);
        current = item;
        emit BrushSelect(item->AssocBrush());
        return true;
    }
    // A null or unknown brush ends up here and clears the selection; listeners hear of it only if
    // something was selected.
    if (!scene->selectedItems().isEmpty())
    {
        scene->clearSelection();
        current = nullptr;
        emit BrushSelect(nullptr);
    }
    return true;
}

void BrushView::SelectFirstBrush()
{
    if (!order.isEmpty())
        SelectBrush(order.first());
}

void BrushView::SelectLastBrush()
{
    if (!order.isEmpty())
        SelectBrush(order.last());
}

void BrushView::SelectNextBrush()
{
    if (order.isEmpty())
        return;
    const int index = current ? order.indexOf(current->AssocBrush()) : -1;
    // Wraps at the end: with 5 brushes, index 4 leads to (4 + 1) % 5 = 0.
    SelectBrush(index < 0 ? order.first() : order.at((index + 1) % order.size()));
}

void BrushView::SelectPreviousBrush()
{
    if (order.isEmpty())
        return;
    const int index = current ? order.indexOf(current->AssocBrush()) : -1;
    // The size is added first because % on a negative number stays negative in C++: from index 0
    // of 5 this gives 4, the last brush.
    SelectBrush(index < 0 ? order.last() : order.at((index + order.size() - 1) % order.size()));
}

void BrushView::SetItemSize(const QSize& size)
{
    itemSize = size;
    for (QGraphicsItem* item : scene()->items())
    {
        if (auto* brushItem = dynamic_cast<BrushGraphicsItem*>(item))
            brushItem->SetSize(size);
    }
    LayoutItems();
}

bool BrushView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != scene())
        return QGraphicsView::eventFilter(watched, event);
    if (event->type() == QEvent::GraphicsSceneMousePress)
    {
        // Consumed in every case: the scene never starts a rubber band or
        // moves items.
        BrushGraphicsItem* item = ItemAt(static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos());
        if (item)
        {
            // Unlike SelectBrush, a press on the selected item emits again. A press on empty
            // ground leaves the selection alone.
            scene()->clearSelection();
            item->setSelected(true);
            current = item;
            emit BrushSelect(item->AssocBrush());
        }
        return true;
    }
    // A double click goes on to the scene only when an item lies under it.
    if (event->type() == QEvent::GraphicsSceneMouseDoubleClick)
        return !ItemAt(static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos());
    return QGraphicsView::eventFilter(watched, event);
}

void BrushView::resizeEvent(QResizeEvent* event)
{
    LayoutItems();
    QGraphicsView::resizeEvent(event);
}

void BrushView::SlotBrushSelected(BrushGraphicsItem* item)
{
    // Passes on the item's own signal, which is separate from the BrushSelect of a changed
    // selection.
    emit BrushSelected(item->AssocBrush());
}

// Counts columns from maximumViewportSize, which leaves scroll bars out of account, so one that
// appears or goes does not change the grid.
void BrushView::LayoutItems()
{
    // A cell of width 0 still makes one column.
    const int columns = qMax(1, maximumViewportSize().width() / qMax(1, itemSize.width()));
    for (int i = 0; i < order.size(); ++i)
    {
        if (BrushGraphicsItem* item = items.value(order.at(i)))
            item->setPos((i % columns) * itemSize.width(), (i / columns) * itemSize.height());
    }
    // Rounded up: 7 brushes in 3 columns need 3 rows, and index 5 sits in column 2 of row 1, both
    // counted from 0. An empty list gives 0 rows.
    const int rows = (order.size() + columns - 1) / columns;
    scene()->setSceneRect(0, 0, columns * itemSize.width(), rows * itemSize.height());
    viewport()->update();
}

BrushGraphicsItem* BrushView::ItemAt(const QPointF& scenePos) const
{
    // The cast yields null both for empty ground and for an item of another type.
    return dynamic_cast<BrushGraphicsItem*>(scene()->itemAt(scenePos, viewportTransform()));
}
