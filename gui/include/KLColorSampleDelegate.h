#pragma once
// Draws a row of the colour sample list as a small form: the point's
// position, the colour's components (RGB or CMYK, following the row's
// display format) and a swatch. One hidden form serves every row.

#include "gui_export.h"

#include <QtWidgets/QStyledItemDelegate>

namespace Ui
{
class KLColorSampleDelegate;
}

class GUI_EXPORT KLColorSampleDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KLColorSampleDelegate(QObject* parent);
    ~KLColorSampleDelegate() override;

    // Rows become width - 1 pixels wide and as high as the form's size hint.
    void SetWidth(int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Fills the form for one row; throws std::out_of_range for a model bound
    // to no document.
    void Setup(const QModelIndex& index) const;

    Ui::KLColorSampleDelegate* m_pForm;
    QWidget* m_pFormWidget;
};
