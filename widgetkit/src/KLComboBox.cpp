/*
 * Implements a combo box that keeps no items of its own: the model, the current row and the
 * delegate live in its pop-up, and the methods here reach through to them. A left click opens the
 * pop-up over the combo box. A row change, whether from the wheel, a caller or the list, comes
 * back as the pop-up's CurrentIndexChanged, upon which the combo box repaints, closes the list and
 * emits its own signals. Code that changes rows blocks the pop-up's signals meanwhile, so that
 * listeners hear one final change instead of the steps between.
 */
#include "KLComboBox.h"

#include "KLComboBoxItemDelegate.h"
#include "KLComboBoxPrivate.h"
#include "KLFooterBar.h"
#include "KLPopupWidget.h"
#include "KLPopupWidgetPrivate.h"
#include "KLTitleBar.h"

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QStandardItemModel>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStyleOptionComboBox>

// Width and height are maximised separately, so items of 80x20 and 60x24 give 80x24, a size that
// no single item need have. An empty model gives 0x0.
QSize KLComboBoxPrivate::LargestItem() const
{
    const KLPopupWidgetPrivate* p = popup->d;
    const QStyleOptionViewItem option = p->itemArea->ViewOptions();
    QSize largest(0, 0);
    for (int row = 0; row < p->model->rowCount(); ++row)
    {
        const QModelIndex index = p->model->index(row, 0);
        const QSize size = p->delegate ? p->delegate->IdealItemSize(option, index)
                                       : p->itemArea->itemDelegate()->sizeHint(option, index);
        largest = largest.expandedTo(size);
    }
    return largest;
}

QSize KLComboBoxPrivate::PopupSize(int top) const
{
    const KLPopupWidgetPrivate* p = popup->d;
    // Besides its rows the pop-up takes its bars, its borders and the list's
    // frame, as its layout stands at its present size.
    popup->layout()->activate();
    const int frame = popup->height() - p->itemArea->viewport()->height();
    // With a frame of 40 and ten rows of at most 20 pixels this gives 240. If the pop-up's top is
    // at 900 and the last usable screen line is 1079, it is cut to 180; the 1 is added because
    // QRect::bottom() is the last line inside the rectangle.
    int height = frame + LargestItem().height() * p->model->rowCount();
    // Every row shows, as far as the screen below the pop-up's top reaches.
    if (const QScreen* screen = owner->screen())
        height = qMin(height, screen->availableGeometry().bottom() + 1 - top);
    return QSize(owner->width(), height);
}

void KLComboBoxPrivate::OpenPopup()
{
    if (popup->d->model->rowCount() == 0)
        return;
    // Shown before it is measured, because the title bar's height and the frame in PopupSize are
    // taken from the pop-up as it is laid out.
    popup->show();
    const int titleHeight = popup->TitleBar()->isHidden() ? 0 : popup->TitleBar()->height();
    // The list starts where the combo box is.
    const QPoint place = owner->mapToGlobal(QPoint(0, 0)) - QPoint(0, titleHeight);
    popup->resize(PopupSize(place.y()));
    popup->move(place);
    popup->installEventFilter(owner);
}

void KLComboBoxPrivate::HidePopup()
{
    // Row changes and clicks all end here, also while the list is closed, as when the wheel turns
    // over the combo box.
    if (!popup->isVisible())
        return;
    // Removed before hiding, so that a deactivation caused by the hiding does not lead back into
    // this method.
    popup->removeEventFilter(owner);
    popup->hide();
}

KLComboBox::KLComboBox(QWidget* parent)
    : QWidget(parent)
    , d(new KLComboBoxPrivate(this))
{
    d->popup = new KLPopupWidget(this);
    connect(d->popup, &KLPopupWidget::CurrentIndexChanged, this, &KLComboBox::OnCurrentIndexChanged);
    connect(d->popup, &KLPopupWidget::ItemClicked, this, &KLComboBox::OnItemClicked);
    connect(d->popup, &KLPopupWidget::ItemDoubleClicked, this, &KLComboBox::OnItemDoubleClicked);
    connect(d->popup, &KLPopupWidget::ItemDataChanged, this, &KLComboBox::OnItemDataChanged);
}

KLComboBox::~KLComboBox()
{
    // The pop-up is a child and dies after this body; it must not call back.
    disconnect(d->popup, nullptr, this, nullptr);
    d->popup->removeEventFilter(this);
    d->popup->hide();
    d->popup->deleteLater();
    delete d;
}

int KLComboBox::CurrentIndex() const
{
    // Taken from the list itself, not from the recorded currentIndex; an invalid index gives -1
    // when no row is current.
    return d->popup->d->itemArea->currentIndex().row();
}

int KLComboBox::GetItemCount() const
{
    return d->popup->d->model->rowCount();
}

QVariant KLComboBox::GetItemData(int index, int role) const
{
    return d->popup->d->model->data(d->popup->d->model->index(index, 0), role);
}

void KLComboBox::SetItemData(int index, const QVariant& value, int role)
{
    const QModelIndex modelIndex = d->popup->d->model->index(index, 0);
    if (modelIndex.isValid())
        d->popup->d->model->setData(modelIndex, value, role);
    updateGeometry();
}

void KLComboBox::InsertItem(int index)
{
    // An index equal to the item count is accepted and appends.
    if (index < 0 || index > GetItemCount())
        return;
    d->popup->d->model->insertRow(index);
    emit ItemInserted(index);
    updateGeometry();
    update();
}

void KLComboBox::RemoveItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    KLPopupWidgetPrivate* p = d->popup->d;
    // Saved before the removal, during which the list may choose another current row.
    const int old = p->currentIndex;
    {
        // The list's own reactions to the removal are not reported; the
        // notification below is.
        const QSignalBlocker blocker(d->popup);
        p->model->removeRow(index);
    }
    // The selection stays on the same item where possible: with row 3 current, removing row 1
    // gives 2. Removing row 3 itself keeps 3 for the item that moves up, or falls back to 2 if it
    // was the last. Removing the only item gives -1.
    int current = index < old ? old - 1 : old;
    if (current >= p->model->rowCount())
        current = p->model->rowCount() - 1;
    {
        const QSignalBlocker blocker(d->popup);
        p->itemArea->setCurrentIndex(p->model->index(current, 0));
    }
    // No row has the number -2, so the record differs from the new row even when its number is
    // unchanged, as after removing the current row 1 of three.
    p->currentIndex = -2;
    d->popup->SetCurrentIndex(current);
    emit ItemRemoved(index);
    updateGeometry();
}

// Moves an item to the top by copying its data, removing its row and filling a new row 0, then
// makes it current. Model indexes held for the old row do not survive this.
void KLComboBox::RaiseItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    KLPopupWidgetPrivate* p = d->popup->d;
    int recorded;
    {
        const QSignalBlocker blocker(d->popup);
        const QMap<int, QVariant> data = p->model->itemData(p->model->index(index, 0));
        p->model->removeRow(index);
        p->model->insertRow(0);
        p->model->setItemData(p->model->index(0, 0), data);
        // Read before row 0 is made current, so that the signal below can name the row recorded
        // until then.
        recorded = p->currentIndex;
        p->itemArea->setCurrentIndex(p->model->index(0, 0));
    }
    p->currentIndex = 0;
    // Emitted on the pop-up's behalf once the blocker is gone; through OnCurrentIndexChanged it
    // also closes the list and reaches the combo box's own listeners.
    emit d->popup->CurrentIndexChanged(recorded, 0);
    update();
}

void KLComboBox::SetCurrentIndex(int index)
{
    d->popup->SetCurrentIndex(index);
}

void KLComboBox::SetItemDelegate(KLComboBoxItemDelegate* delegate)
{
    KLPopupWidgetPrivate* p = d->popup->d;
    // Without this return, setting the present delegate again would schedule it for deletion while
    // still in use.
    if (delegate == p->delegate)
        return;
    // The combo box disposes of a delegate it replaces, so callers must not keep using the old
    // one.
    if (p->delegate)
        p->delegate->deleteLater();
    p->itemArea->setItemDelegate(delegate);
    p->delegate = delegate;
    if (delegate)
    {
        connect(delegate, SIGNAL(Clicked(QModelIndex)), d->popup, SLOT(OnClicked(QModelIndex)));
        connect(delegate, SIGNAL(DoubleClicked(QModelIndex)), d->popup, SLOT(OnDoubleClicked(QModelIndex)));
    }
}

KLComboBoxItemDelegate* KLComboBox::GetItemDelegate() const
{
    return d->popup->d->delegate;
}

KLFooterBar* KLComboBox::GetPopupFooter() const
{
    return d->popup->d->footerBar;
}

void KLComboBox::ShowPopupFooterBar()
{
    d->popup->d->footerBar->show();
}

void KLComboBox::HidePopupFooterBar()
{
    d->popup->d->footerBar->hide();
}

void KLComboBox::SetPopupTitle(const QString& title)
{
    d->popup->setWindowTitle(title);
}

void KLComboBox::ShowPopupTitleBar()
{
    d->popup->TitleBar()->show();
}

void KLComboBox::HidePopupTitleBar()
{
    d->popup->TitleBar()->hide();
}

QSize KLComboBox::GetIconSize() const
{
    return d->popup->d->itemArea->ViewOptions().decorationSize;
}

QSize KLComboBox::sizeHint() const
{
    const QSize item = d->LargestItem();
    // The title bar's width counts too, because the pop-up is given the combo box's width when it
    // opens.
    return QSize(qMax(item.width(), d->popup->TitleBar()->sizeHint().width()), item.height());
}

QSize KLComboBox::minimumSizeHint() const
{
    KLPopupWidgetPrivate* p = d->popup->d;
    QSize size = p->delegate ? p->delegate->IdealItemSize(p->itemArea->ViewOptions()) : d->LargestItem();
    size.setWidth(qMax(size.width(), d->popup->TitleBar()->sizeHint().width()));
    return size;
}

void KLComboBox::OnCurrentIndexChanged(int oldIndex, int newIndex)
{
    update();
    // Closed before the signals go out, so that listeners run with the list already hidden.
    d->HidePopup();
    emit CurrentIndexChanged(oldIndex, newIndex);
    emit CurrentIndexChanged(newIndex);
}

// Closes the list also when the click lands on the row that is already current, where no row
// change need follow.
void KLComboBox::OnItemClicked(int)
{
    d->HidePopup();
}

void KLComboBox::OnItemDoubleClicked(int)
{
    d->HidePopup();
}

void KLComboBox::OnItemDataChanged(int first, int last)
{
    update();
    emit ItemDataChanged(first, last);
}

bool KLComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Closes the list once the user turns to another window. The event is only observed and still
    // goes on to the pop-up.
    if (event->type() == QEvent::WindowDeactivate && qobject_cast<KLPopupWidget*>(watched))
        d->HidePopup();
    return QWidget::eventFilter(watched, event);
}

void KLComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        d->OpenPopup();
}

void KLComboBox::wheelEvent(QWheelEvent* event)
{
    // Each event moves by one row whatever its delta, and stops at both ends without wrapping.
    // With no current row (-1), turning down selects row 0 and turning up does nothing.
    const int delta = event->angleDelta().y();
    const int current = CurrentIndex();
    if (delta > 0 && current > 0)
        SetCurrentIndex(current - 1);
    else if (delta < 0 && current + 1 < GetItemCount())
        SetCurrentIndex(current + 1);
}

void KLComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.rect = rect();
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
    KLPopupWidgetPrivate* p = d->popup->d;
    // Without a delegate only the empty combo box frame is drawn, with no item text.
    if (!p->delegate)
        return;
    QStyleOptionViewItem itemOption = p->itemArea->ViewOptions();
    // The options describe the list's items, so the rectangle is replaced by the combo box's own.
    // The index passed on is invalid when no row is current.
    itemOption.rect = rect();
    p->delegate->PaintOnComboBox(&painter, itemOption, p->itemArea->currentIndex());
}
