/*
 * Toggles an item's check state when a left press or double click lands on its check indicator,
 * announcing the change before the model is written.
 */
#include "KLStyleProxyDelegate.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

KLStyleProxyDelegate::KLStyleProxyDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

KLStyleProxyDelegate::~KLStyleProxyDelegate() = default;

bool KLStyleProxyDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    // Qt sends a double click in place of the second press, so taking both lets quick clicks
    // toggle each time.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !model)
        return false;
    QStyleOptionViewItem withCheck(option);
    // The style gives an indicator rectangle only for an option that carries this feature.
    withCheck.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &withCheck, widget);
    if (!indicator.contains(mouse->pos()))
        return false;
    const int state = index.data(Qt::CheckStateRole).toInt();
    // Listeners still see the state before the change.
    emit AboutToChange();
    // A partially checked item becomes checked, as only Checked turns into Unchecked.
    model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}
