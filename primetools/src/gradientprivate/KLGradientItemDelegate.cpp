/*
 * Paints an item from the icon held in column 0 of its row, so the model must supply that icon
 * under the decoration role; no text is drawn.
 */
#include "KLGradientItemDelegate.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPen>

KLGradientItemDelegate::KLGradientItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

KLGradientItemDelegate::~KLGradientItemDelegate() = default;

void KLGradientItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    painter->save();
    // Going to the sibling makes every column of a row show the same picture.
    const QIcon icon = index.sibling(index.row(), 0).data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter, option.rect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    if (option.state & QStyle::State_Selected)
    {
        painter->setPen(QPen(QBrush(QColor(0, 0, 0, 255)), 1.5, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        // Inset by one pixel so that the 1.5 wide pen stays inside the item.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

QSize KLGradientItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(475, 40);
}
