#pragma once
// The base of the delegates that draw the items of KLComboBox: in its pop-up
// list and, for the current item, inside the closed combo box.

#include "widgetkit_export.h"

#include <QtWidgets/QStyledItemDelegate>

class WIDGETKIT_EXPORT KLComboBoxItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KLComboBoxItemDelegate(QObject* parent = nullptr);
    ~KLComboBoxItemDelegate() override;

    // Paints the current item inside the closed combo box.
    virtual void PaintOnComboBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const = 0;
    // The size of one item in the pop-up list.
    virtual QSize IdealItemSize(const QStyleOptionViewItem& option, const QModelIndex& index) = 0;
    // The minimum size of the combo box.
    virtual QSize IdealItemSize(const QStyleOptionViewItem& option) = 0;

signals:
    void Clicked(const QModelIndex& index);
    void DoubleClicked(const QModelIndex& index);
};
