/*
 * Draws a document entry as a thumbnail on the left with a name line above an info line, and works
 * out how much room that takes. PaintEntry does the drawing both for the popup list and for the
 * closed combo box, which differ in focus handling and text colours. Both lines take their fonts
 * from KLResource, in the painting as well as in BaseSize, so the size and the drawing stay in
 * step. Mouse presses on an entry leave as signals through editorEvent.
 */
#include "KLDocumentItemDelegate.h"

#include "KLDocumentsComboBox.h"
#include "KLResource.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

namespace
{
QFont DocumentItemFont(KLResource::ConstRole role)
{
    return KLResource::GetData(role).value<QFont>();
}

// The theme colour of a line: the first of four roles, then selected,
// hovered, hovered and selected.
QColor DocumentItemColour(int firstRole, QStyle::State state)
{
    const bool selected = state & QStyle::State_Selected;
    const bool hovered = state & QStyle::State_MouseOver;
    const int offset = hovered ? (selected ? 3 : 2) : (selected ? 1 : 0);
    return KLResource::GetData(KLResource::ConstRole(firstRole + offset)).value<QColor>();
}

// An inverted rectangle becomes an empty one at the same top-left.
QRect DocumentItemNonNegative(QRect rect)
{
    // QRect counts its height as bottom - top + 1, so with top 10 a bottom of 9 gives height 0.
    // The width works the same way.
    if (rect.height() < 0)
        rect.setBottom(rect.top() - 1);
    if (rect.width() < 0)
        rect.setRight(rect.left() - 1);
    return rect;
}

// Draws one line of text, shortened with an ellipsis on the side given by mode when the style's
// text rectangle is wider than the space. A role of NoRole leaves the painter's current pen in
// use; otherwise the colour comes from that role of the palette.
void DrawDocumentItemLine(QPainter* painter, QStyle* style, const QRect& rect, const QFont& font, QString text,
                          Qt::TextElideMode mode, int alignment, const QPalette& palette, bool enabled,
                          QPalette::ColorRole role)
{
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QRect textRect = style->itemTextRect(metrics, rect, alignment, enabled, text);
    if (textRect.width() > rect.width() && rect.width() != 0)
        text = metrics.elidedText(text, mode, rect.width());
    style->drawItemText(painter, rect, alignment, palette, enabled, text, role);
}
} // namespace

KLDocumentItemDelegate::KLDocumentItemDelegate(QObject* parent)
    : KLComboBoxItemDelegate(parent)
{
}

// The thumbnail box has a fixed shape of 43 to 30, with the width cut to a whole number: height 60
// gives 86, height 40 gives 57.
int KLDocumentItemDelegate::PictureWidth(int height)
{
    return int(height * 43 / 30.0);
}

// Scales the picture until it covers the box, keeping its proportions, then cuts the overhang
// evenly from both sides. For a 43 x 30 box, a 200 x 100 image has r = 2, above 43 / 30, so it
// becomes 60 x 30 and loses its sides from x = 8 on. A 100 x 200 image becomes 43 x 86 and keeps
// the 30 rows from y = 28. A null image or an empty box gives a null image, which also keeps the
// divisions away from zero.
QImage KLDocumentItemDelegate::FitPicture(const QImage& image, const QSize& box)
{
    if (image.isNull() || box.isEmpty())
        return QImage();
    const int w = box.width();
    const int h = box.height();
    const double r = double(image.width()) / image.height();
    const QSize scaledSize = r > double(w) / h ? QSize(int(h * r + 0.5), h) : QSize(w, int(w / r + 0.5));
    QImage scaled = image.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.width() > w)
        scaled = scaled.copy((scaled.width() - w) / 2, 0, w, scaled.height());
    if (scaled.height() > h)
        scaled = scaled.copy(0, (scaled.height() - h) / 2, scaled.width(), h);
    return scaled;
}

void KLDocumentItemDelegate::PaintEntry(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index, bool onFace) const
{
    // The fonts and pens set below must not leak into the next entry drawn with this painter.
    painter->save();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const QRect r = option.rect;
    if (onFace)
    {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
    }
    else
    {
        QStyleOptionViewItem panel = option;
        panel.state &= ~QStyle::State_HasFocus;
        style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, option.widget);
    }

    const int h = option.decorationSize.height();
    const int w = PictureWidth(h);
    const QImage picture = FitPicture(index.data(Qt::DecorationRole).value<QImage>(), QSize(w, h));
    // Comes after the style's panel, which would otherwise cover the thumbnail.
    if (!picture.isNull())
        painter->drawImage(r.topLeft(), picture);

    // This copy is only for measuring: it tells how wide the check indicator is, so that the text
    // can end before it.
    QStyleOptionViewItem check = option;
    check.features |= QStyleOptionViewItem::HasCheckIndicator;
    check.checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    const int cw = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, option.widget).width();

    QRect name;
    name.setLeft(r.left() + w + m_spacing);
    name.setTop(r.top() + m_topMargin);
    // The name takes about the upper half of what is left. With r from 0 to 39, a top margin of 2
    // and a line gap of 3, the bottom is 2 + (39 - 3 - 2 + 1) / 2 = 19, and the info line then
    // starts at 22.
    name.setBottom(name.top() + (r.bottom() - m_lineGap - name.top() + 1) / 2);
    name.setRight(r.right() - m_spacing - m_rightMargin - cw);
    // Has to happen before info is copied from name, since info takes over its left and right
    // edges and starts below its bottom.
    name = DocumentItemNonNegative(name);
    QRect info = name;
    info.setTop(name.bottom() + m_lineGap);
    info.setBottom(r.bottom() - m_bottomMargin);
    info = DocumentItemNonNegative(info);

    const bool enabled = option.state & QStyle::State_Enabled;
    QPalette namePalette = option.palette;
    QPalette infoPalette = option.palette;
    QPalette::ColorRole role = QPalette::NoRole;
    // The popup uses the theme colours for the hovered and selected states; on the face NoRole
    // keeps the pen that the painter already has.
    if (!onFace)
    {
        namePalette.setColor(QPalette::Text, DocumentItemColour(KLResource::PopupItemAreaTopItemColor, option.state));
        infoPalette.setColor(QPalette::Text,
                             DocumentItemColour(KLResource::PopupItemAreaBottomItemColor, option.state));
        role = QPalette::Text;
    }
    // The name loses its beginning when too long, the info its end. Bottom alignment here and top
    // alignment below keep the two lines close to the gap between them.
    DrawDocumentItemLine(painter, style, name, DocumentItemFont(KLResource::PopupItemAreaTopItemFont),
                         index.data(Qt::DisplayRole).toString(), Qt::ElideLeft, Qt::AlignLeft | Qt::AlignBottom,
                         namePalette, enabled, role);
    DrawDocumentItemLine(painter, style, info, DocumentItemFont(KLResource::PopupItemAreaBottomItemFont),
                         index.data(KLDocumentsComboBox::DocumentInfoRole).toString(), Qt::ElideRight,
                         Qt::AlignLeft | Qt::AlignTop, infoPalette, enabled, role);
    painter->restore();
}

void KLDocumentItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    PaintEntry(painter, option, index, false);
}

void KLDocumentItemDelegate::PaintOnComboBox(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    PaintEntry(painter, option, index, true);
}

// Size without the width of the texts: margins, spacing and thumbnail across, and the taller of
// the thumbnail and the two lines down. IdealItemSize adds the text width.
QSize KLDocumentItemDelegate::BaseSize(const QStyleOptionViewItem& option) const
{
    const int h = option.decorationSize.height();
    const int lines = QFontMetrics(DocumentItemFont(KLResource::PopupItemAreaTopItemFont)).height() +
                      QFontMetrics(DocumentItemFont(KLResource::PopupItemAreaBottomItemFont)).height() + m_lineGap;
    return QSize(m_rightMargin + 2 * m_spacing + m_leftMargin + PictureWidth(h),
                 m_topMargin + m_bottomMargin + qMax(h, lines));
}

QSize KLDocumentItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return BaseSize(option);
}

QSize KLDocumentItemDelegate::IdealItemSize(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QSize size = BaseSize(option);
    const int nameWidth = QFontMetrics(DocumentItemFont(KLResource::PopupItemAreaTopItemFont))
                              .horizontalAdvance(index.data(Qt::DisplayRole).toString());
    const int infoWidth = QFontMetrics(DocumentItemFont(KLResource::PopupItemAreaBottomItemFont))
                              .horizontalAdvance(index.data(KLDocumentsComboBox::DocumentInfoRole).toString());
    // The lines stand one above the other, so the wider one alone counts.
    size.rwidth() += qMax(nameWidth, infoWidth);
    return size;
}

// Estimates a size without an entry, from sample texts: twelve bold capitals for the name and a
// typical info line. The wider sample decides.
QSize KLDocumentItemDelegate::IdealItemSize(const QStyleOptionViewItem& option)
{
    const int h = option.decorationSize.height();
    QFont bold = option.font;
    bold.setWeight(75);
    const QFontMetrics boldMetrics(bold);
    const int width = qMax(boldMetrics.horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")),
                           option.fontMetrics.horizontalAdvance(QStringLiteral("0000x0000, 00 bit, MMMM 00")));
    return QSize(15 + PictureWidth(h) + width, qMax(h, boldMetrics.height() + option.fontMetrics.height() + 3));
}

// A null editor means that entries cannot be edited in place.
QWidget* KLDocumentItemDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return nullptr;
}

// Reports left presses and double clicks, then returns false so that the view goes on with its own
// handling. Qt sends a press before a double click, so a receiver gets Clicked first and
// DoubleClicked after it.
bool KLDocumentItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                                         const QModelIndex& index)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    // The type is tested before the cast, because only mouse events may be read as QMouseEvent.
    if ((press || doubleClick) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && model &&
        index.isValid())
    {
        if (press)
            emit Clicked(index);
        else
            emit DoubleClicked(index);
    }
    return false;
}
