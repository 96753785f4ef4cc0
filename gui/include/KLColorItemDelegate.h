#pragma once
// Draws a colour row as the style's ordinary item with a swatch as its icon,
// greyed in a disabled list.

#include "gui_export.h"

#include <QtWidgets/QStyledItemDelegate>

class GUI_EXPORT KLColorItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KLColorItemDelegate(QObject* parent);
    ~KLColorItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
