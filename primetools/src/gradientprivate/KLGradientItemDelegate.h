#pragma once
// Draws a row of the gradient list: the row's gradient picture centred in
// it, with a dotted black frame inside the row when it is selected.

#include <QtWidgets/QStyledItemDelegate>

class KLGradientItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KLGradientItemDelegate(QObject* parent);
    ~KLGradientItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // 475 x 40 for every row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Q_DISABLE_COPY(KLGradientItemDelegate)
};
