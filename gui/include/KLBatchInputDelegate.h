#pragma once
// Paints one row of the batch input list: a thumbnail of the file or a folder
// picture at the left, the name in bold over an info line, and a warning icon
// at the right when the input no longer exists. Rows cannot be edited.

#include "gui_export.h"

#include <QtWidgets/QStyledItemDelegate>

class GUI_EXPORT KLBatchInputDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KLBatchInputDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // The box a row's picture is fitted into in the font: as high as the
    // row's two lines of text and half as wide again, so a landscape photo
    // keeps its shape at the row's height.
    QSize PictureSize(const QFont& font) const;

private:
    // The height of the name and info lines together in the font.
    int TextHeight(const QFont& font) const;
    // The thumbnail of a file row (null while it is not there), the folder
    // picture of a folder row.
    QImage GetThumbnailImage(const QModelIndex& index) const;
    QRect GetNameRect(const QStyleOptionViewItem& option) const;
    QRect GetInfoRect(const QStyleOptionViewItem& option) const;
    QPoint GetImagePosition(const QStyleOptionViewItem& option, const QSize& size) const;
    QPoint GetWarningPosition(const QStyleOptionViewItem& option, const QSize& size) const;
    // One line of text, elided from elideSide when wider than its line.
    void DrawLine(QPainter* painter, const QStyleOptionViewItem& option, const QRect& line, const QString& text,
                  const QFont& font, Qt::TextElideMode elideSide) const;

    int m_leftMargin;
    int m_rightMargin;
    int m_topMargin;
    int m_bottomMargin;
    int m_horizontalSpacing;
    int m_lineSpacing;
};
