#pragma once
// Draws the entries of the document list: a picture cut to the entry's
// picture box, the name (elided at its start) over a line of information
// (elided at its end), and room for the check box; on the face of the closed
// list the same lines in the painter's pen colour.

#include "gui_export.h"

#include "KLComboBoxItemDelegate.h"

class GUI_EXPORT KLDocumentItemDelegate : public KLComboBoxItemDelegate
{
    Q_OBJECT
public:
    explicit KLDocumentItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    void PaintOnComboBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize IdealItemSize(const QStyleOptionViewItem& option, const QModelIndex& index) override;
    QSize IdealItemSize(const QStyleOptionViewItem& option) override;

    // The width of the picture box for a box height.
    static int PictureWidth(int height);
    // The picture scaled to cover the box and cut to its middle; null stays null.
    static QImage FitPicture(const QImage& image, const QSize& box);

private:
    void PaintEntry(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, bool onFace) const;
    QSize BaseSize(const QStyleOptionViewItem& option) const;

    const int m_leftMargin = 0;
    const int m_rightMargin = 3;
    const int m_topMargin = 0;
    const int m_bottomMargin = 0;
    const int m_spacing = 6;
    const int m_lineGap = 3;
};
