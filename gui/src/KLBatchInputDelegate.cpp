// The rows of the batch input list.

#include "KLBatchInputDelegate.h"

#include "KLBatchInputModel.h"
#include "KLBatchThumbnailManager.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace
{
// Kept for the life of the process once loaded.
const QImage& BatchInputFolderPicture()
{
    // Loaded on the first call, so the "theme:" search path has to be set up before a folder row
    // is painted. A failed load is kept too, as a null image that paint skips.
    static const QImage picture(QStringLiteral("theme:imagefolder.png"));
    return picture;
}

// A rectangle whose width or height would be negative becomes empty.
QRect BatchInputLine(int left, int top, int right, int bottom)
{
    // QRect takes inclusive corners, so right = left - 1 means width 0. With left 10 and right 4
    // the right edge becomes 9, and DrawLine tests for that zero width.
    return QRect(QPoint(left, top), QPoint(qMax(right, left - 1), qMax(bottom, top - 1)));
}
} // namespace

KLBatchInputDelegate::KLBatchInputDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_leftMargin(3)
    , m_rightMargin(3)
    , m_topMargin(3)
    , m_bottomMargin(3)
    , m_horizontalSpacing(6)
    , m_lineSpacing(3)
{
}

QWidget* KLBatchInputDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // A null editor keeps the row from being edited in place, whatever flags the model returns.
    return nullptr;
}

// The decoration width is reserved on both sides, even when no warning is drawn on the right, so
// the text keeps its place. For a row 300 by 46 at the origin and a decoration 60 wide, the name
// spans x 69 to 230 and y 3 to 23, and GetInfoRect gives y 26 to 42.
QRect KLBatchInputDelegate::GetNameRect(const QStyleOptionViewItem& option) const
{
    const QRect& row = option.rect;
    const int dw = option.decorationSize.width();
    const int top = row.top() + m_topMargin;
    return BatchInputLine(row.left() + m_leftMargin + m_horizontalSpacing + dw, top,
                          row.right() - m_rightMargin - m_horizontalSpacing - dw,
                          top + (row.bottom() - m_lineSpacing - top + 1) / 2);
}

QRect KLBatchInputDelegate::GetInfoRect(const QStyleOptionViewItem& option) const
{
    const QRect name = GetNameRect(option);
    return BatchInputLine(name.left(), name.bottom() + m_lineSpacing, name.right(),
                          option.rect.bottom() - m_bottomMargin);
}

QPoint KLBatchInputDelegate::GetImagePosition(const QStyleOptionViewItem& option, const QSize& size) const
{
    const QRect& row = option.rect;
    // Centres the picture in the left column and halves only once: with the row at x 0, a
    // decoration 60 wide and a picture 40 wide, (6 + 60 - 40) / 2 gives 13.
    return QPoint((2 * (row.left() + m_leftMargin) + option.decorationSize.width() - size.width()) / 2,
                  (row.top() + row.bottom() + m_topMargin - m_bottomMargin - size.height()) / 2);
}

QPoint KLBatchInputDelegate::GetWarningPosition(const QStyleOptionViewItem& option, const QSize& size) const
{
    const QRect& row = option.rect;
    return QPoint((2 * (row.right() - m_rightMargin) - size.width() - option.decorationSize.width()) / 2,
                  (row.top() + row.bottom() + m_topMargin - m_bottomMargin - size.height()) / 2);
}

int KLBatchInputDelegate::TextHeight(const QFont& font) const
{
    // The name is painted in bold, and a bold face can differ in height, so it gets its own
    // metrics.
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    return QFontMetrics(font).height() + m_lineSpacing + QFontMetrics(bold).height();
}

QSize KLBatchInputDelegate::PictureSize(const QFont& font) const
{
    const int height = TextHeight(font);
    return QSize(height * 3 / 2, height);
}

QSize KLBatchInputDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int text = TextHeight(option.font);
    // The width leaves out the text, so a long name is elided by DrawLine and does not widen the
    // row.
    return QSize(m_leftMargin + m_rightMargin + 2 * (m_horizontalSpacing + option.decorationSize.width()),
                 m_topMargin + m_bottomMargin + qMax(option.decorationSize.height(), text));
}

QImage KLBatchInputDelegate::GetThumbnailImage(const QModelIndex& index) const
{
    if (index.data(KLBatchInputModel::TypeRole).toInt() == 0)
        return BatchInputFolderPicture();
    // Starts null; if the manager leaves it so, paint draws no picture.
    QImage thumbnail;
    KLBatchThumbnailManager::Instance()->GetThumbnail(thumbnail, index.data(KLBatchInputModel::PathRole).toString(),
                                                      index.internalPointer());
    return thumbnail;
}

void KLBatchInputDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const bool missing = !index.data(KLBatchInputModel::ExistsRole).toBool();
    // The style goes first because the row background would cover the rest. The option is not
    // filled from the model here, so the texts are left to DrawLine.
    style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);

    const QSize decoration = option.decorationSize;
    if (missing)
    {
        QPixmap warning(QStringLiteral("theme:warningicon.png"));
        // Keeping the aspect ratio can leave one side shorter, as 64 by 32 becomes 60 by 30 within
        // 60 by 40, so the position is worked out from the scaled size.
        if (!warning.isNull() && warning.size() != decoration)
            warning = warning.scaled(decoration, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(GetWarningPosition(option, warning.size()), warning);
    }
    QImage picture = GetThumbnailImage(index);
    if (!picture.isNull())
    {
        if (picture.size() != decoration)
            picture = picture.scaled(decoration, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawImage(GetImagePosition(option, picture.size()), picture);
    }

    QFont bold = option.font;
    bold.setWeight(QFont::Bold);
    // Eliding on the left keeps the end of a long name visible.
    DrawLine(painter, option, GetNameRect(option), index.data(Qt::DisplayRole).toString(), bold, Qt::ElideLeft);
    DrawLine(painter, option, GetInfoRect(option), index.data(KLBatchInputModel::InfoRole).toString(), option.font,
             Qt::ElideRight);
    painter->restore();
}

void KLBatchInputDelegate::DrawLine(QPainter* painter, const QStyleOptionViewItem& option, const QRect& line,
                                    const QString& text, const QFont& font, Qt::TextElideMode elideSide) const
{
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QFontMetrics metrics(font);
    QString shown = text;
    const QRect needed = style->itemTextRect(metrics, line, int(option.displayAlignment), true, text);
    if (needed.width() > line.width() && line.width() != 0)
        shown = metrics.elidedText(text, elideSide, line.width());
    painter->save();
    painter->setFont(font);
    style->drawItemText(painter, line, int(option.displayAlignment), option.palette, true, shown);
    painter->restore();
}
