/*
 * Paints a style as a thumbnail tile with its name over the lower edge. The tile size follows from
 * the height of the option's decorationSize, and sizeHint and paint use the same width function so
 * that layout and drawing agree. paint crops the picture to the tile, draws it with or without a
 * selection border, then adds the filter badge and the name with its shadow.
 */
#include "private/KLStyleDelegate.h"

#include "KLResource.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace
{
// Tile width over height: 43/30, truncated towards zero.
constexpr double StyleTileRatio = 1.4333333333333333;
// Has the same value as ItemFilterRole in KLStyleItemModel.cpp; the two must change together.
constexpr int StyleFilterRole = Qt::UserRole + 5;

int StyleTileWidth(int height)
{
    // The fraction is cut off: a height of 100 gives 143.33 and so a width of 143.
    return int(height * StyleTileRatio);
}

void StyleDrawName(QPainter* painter, QStyle* style, QStyleOptionViewItem& option, const QRect& rect,
                   const QString& text, const QColor& colour)
{
    // drawItemText takes its colour from a palette role, so the colour is put into a copy of the
    // palette.
    QPalette palette(option.palette);
    palette.setBrush(QPalette::All, QPalette::Text, colour);
    style->drawItemText(painter, rect, Qt::AlignHCenter | Qt::AlignBottom, palette, true, text, QPalette::Text);
}
} // namespace

KLStyleDelegate::KLStyleDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

KLStyleDelegate::~KLStyleDelegate() = default;

QSize KLStyleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index)
    const int height = option.decorationSize.height();
    return QSize(StyleTileWidth(height), height);
}

QImage KLStyleDelegate::CropToFill(const QImage& picture, const QSize& box)
{
    // A null picture has height 0, which would spoil the ratio below.
    if (picture.isNull())
        return picture;
    const double ratio = double(picture.width()) / double(picture.height());
    const double boxRatio = double(box.width()) / double(box.height());
    // The side that would fall short is fitted exactly and the other overflows. A 400x200 picture
    // in a 143x100 box has ratio 2 against 1.43, so it is scaled to 200x100.
    const QSize scaledSize = ratio > boxRatio ? QSize(int(box.height() * ratio + 0.5), box.height())
                                              : QSize(box.width(), int(box.width() / ratio + 0.5));
    const QImage scaled = picture.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QRect cut = scaled.rect();
    if (cut.width() > box.width())
    {
        // The surplus is split between both sides: for 200 against 143 the cut starts at 28.
        // setLeft keeps the right edge and so changes the width, which is why setWidth must
        // follow.
        cut.setLeft((scaled.width() - box.width()) / 2);
        cut.setWidth(box.width());
    }
    if (cut.height() > box.height())
    {
        cut.setTop((scaled.height() - box.height()) / 2);
        cut.setHeight(box.height());
    }
    return cut == scaled.rect() ? scaled : scaled.copy(cut);
}

void KLStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    QStyleOptionViewItem copy(option);
    const int h = option.decorationSize.height();
    const int w = StyleTileWidth(h);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const bool selected = option.state & QStyle::State_Selected;
    const int m = KLResource::GetData(KLResource::StyleItemSelectedMargin).toInt();

    // With KLStyleItemModel, reading this role also starts the render of a row that is out of
    // date.
    const QImage thumbnail = index.data(Qt::DecorationRole).value<QImage>();
    QPoint p = option.rect.topLeft();
    if (selected)
        p += QPoint(m, m);
    const QImage picture = CropToFill(thumbnail, QSize(w, h));

    copy.state &= ~QStyle::State_HasFocus;
    if (selected)
    {
        style->drawControl(QStyle::CE_ItemViewItem, &copy, painter, option.widget);
        // Target and source are both shifted by m, so the picture stays in place and loses m
        // pixels on each side. With m = 3 a 143x100 picture is drawn as 137x94, leaving the
        // selection background visible as a frame.
        painter->drawImage(p, picture, QRect(m, m, picture.width() - 2 * m, picture.height() - 2 * m));
    }
    else
    {
        painter->drawImage(p, picture);
    }

    if (index.data(StyleFilterRole).toBool())
        painter->drawPixmap(option.rect.topLeft() + QPoint(m, m), QPixmap(QStringLiteral("theme:filter.png")));

    const QString name = index.data(Qt::DisplayRole).toString();
    if (!name.isEmpty())
    {
        QRect textRect(p, QSize(w, h));
        textRect.setBottom(textRect.bottom() - KLResource::GetData(KLResource::StyleItemBottomTextMargin).toInt());
        if (selected)
        {
            // p is already shifted by m. Taking 2 * m off the right keeps the text centred on the
            // tile, and taking m off the bottom keeps its lower edge where it is when unselected.
            textRect.setRight(textRect.right() - 2 * m);
            textRect.setBottom(textRect.bottom() - m);
        }
        const QString elided = option.fontMetrics.elidedText(name, Qt::ElideRight, textRect.width());
        painter->save();
        painter->setFont(KLResource::GetData(KLResource::StyleItemFont).value<QFont>());
        const QPoint shadowOffset = KLResource::GetData(KLResource::StyledItemShadowTextOffset).toPoint();
        // The shadow goes first so that the name is painted over it.
        StyleDrawName(painter, style, copy, textRect.translated(shadowOffset), elided,
                      KLResource::GetData(KLResource::StyleItemShadowTextColor).value<QColor>());
        StyleDrawName(painter, style, copy, textRect, elided,
                      KLResource::GetData(selected ? KLResource::StyleSelectedItemTextColor
                                                   : KLResource::StyleItemTextColor)
                          .value<QColor>());
        painter->restore();
    }
    painter->restore();
}
