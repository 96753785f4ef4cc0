/*
 * Paints a colour list entry as a swatch. The colour comes from the ColorRole data of the index,
 * fills a pixmap of the decoration size and goes to the style as the item's icon, so the style
 * decides the placement and draws the selection around it.
 */
#include "KLColorItemDelegate.h"

#include "KLColorComboBox.h"
#include "VNIconHelper.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>

KLColorItemDelegate::KLColorItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

KLColorItemDelegate::~KLColorItemDelegate() = default;

void KLColorItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QColor color = index.data(KLColorComboBox::ColorRole).value<QColor>();
    QStyleOptionViewItem item(option);
    // The flag is cleared in a copy, so no focus frame appears.
    item.state &= ~QStyle::State_HasFocus;
    item.features |= QStyleOptionViewItem::HasDecoration;
    QPixmap swatch(item.decorationSize);
    swatch.fill(color);
    item.icon = VNIconHelper::DisabledIcon(swatch);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    painter->restore();
}

QSize KLColorItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}
