/*
 * Draws the rows of the layer list, tells which part of a row was clicked and edits layer names in
 * place. MakeZones is the centre: painting, hit testing and editor placement all take their
 * rectangles from it, so a change there moves all three together. Zones are relative to the item's
 * top-left corner, and callers translate as needed. The sizes come from the thumbnail type, the
 * image ratio and the theme's border widths. A finished edit goes to the document as an undoable
 * command when a history stack is set, and directly otherwise.
 */
#include "KLLayerDelegate.h"

#include "CommandHandOver.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLResource.h"
#include "KLThumbnailChecker.h"
#include "KeloUndoStack.h"
#include "LayerNameChangeCommand.h"
#include "LayerNameChangeCommandData.h"
#include "ui_KLLayerDelegate.h"

#include <QtCore/QMutexLocker>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace
{
// Side in pixels of the square a thumbnail must fit into; medium falls under the default.
int LayerRowNominalSide(KLLayerDelegate::Type type)
{
    switch (type)
    {
    case KLLayerDelegate::NoThumbnails:
        return 15;
    case KLLayerDelegate::SmallThumbnails:
        return 32;
    case KLLayerDelegate::LargeThumbnails:
        return 64;
    default:
        return 48;
    }
}

KLLayerDelegate::Type LayerRowKnownType(KLLayerDelegate::Type type)
{
    // The comparison relies on the enumeration running from NoThumbnails to LargeThumbnails
    // without foreign values between. Anything outside becomes medium.
    return type >= KLLayerDelegate::NoThumbnails && type <= KLLayerDelegate::LargeThumbnails
               ? type
               : KLLayerDelegate::MediumThumbnails;
}

// Theme constants; a missing key reads as 0 or an invalid colour.
int LayerRowInt(KLResource::ConstRole role)
{
    return KLResource::GetData(role).toInt();
}

QColor LayerRowColour(KLResource::ConstRole role)
{
    return KLResource::GetData(role).value<QColor>();
}

QPixmap LayerRowIcon(const QString& name, const QSize& size)
{
    const QPixmap icon(name);
    // A missing icon or an empty target gives a null pixmap, so callers can test the result or
    // draw it without effect.
    if (icon.isNull() || size.isEmpty())
        return QPixmap();
    return icon.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
} // namespace

KLLayerDelegate::KLLayerDelegate(double ratio, KLLayerDelegate::Type type, KLColorTransformBase* transform,
                                 QObject* parent)
    : QStyledItemDelegate(parent)
    , m_type(LayerRowKnownType(type))
    , m_ratio(ratio)
    , m_pFormWidget(new QWidget)
    , m_pForm(new Ui::LayerDelegate)
    , m_pTransform(transform)
    , m_checker(KLThumbnailChecker::MakeTile())
{
    m_pForm->setupUi(m_pFormWidget);
    m_pFormWidget->setAutoFillBackground(false);
    m_pForm->m_pVisibleChb->setChecked(true);
    m_pForm->m_pInfoLbl->hide();
    m_pForm->m_pLockChb->show();
    UpdateThumbnailGeometry();
    m_pForm->m_pVisibleFrame->setFixedWidth(m_visibilityWidth);
    m_pForm->m_pLockChb->setFixedWidth(m_lockWidth);
    m_pForm->m_pLinkChb->setFixedSize(m_linkWidth, m_linkHeight);
    m_pForm->horizontalLayout->setSpacing(m_thumbnailGap);
    m_pForm->horizontalLayout->setContentsMargins(0, m_verticalMargin, 0, m_verticalMargin);
}

KLLayerDelegate::~KLLayerDelegate()
{
    delete m_pForm;
    delete m_pFormWidget;
}

double KLLayerDelegate::GetRatio() const
{
    return m_ratio;
}

KLLayerDelegate::Type KLLayerDelegate::GetType()
{
    return m_type;
}

void KLLayerDelegate::UpdateThumbnailGeometry()
{
    const int frame = LayerRowInt(KLResource::LayerSelectionExternalBorderWidth) +
                      LayerRowInt(KLResource::LayerSelectionMiddleBorderWidth);
    const int side = LayerRowNominalSide(m_type);
    m_thumbnailWidthLimit = side;
    int thumbnailHeight = side;
    // With border widths of 2 and 1, frame is 3: a row without thumbnails is 30 high, a large one
    // 64 + 9 = 73.
    m_height = m_type == NoThumbnails ? 2 * frame + 24 : side + 3 * frame;
    if (m_ratio >= 1.0)
    {
        // A landscape image keeps the full width and loses height: ratio 2 at side 64 gives 64 x
        // 32 and a row of 32 + 9 = 41, with the same borders. Very wide images are held at a
        // minimum of 24 plus the borders, so the row stays usable.
        if (m_type != NoThumbnails)
            thumbnailHeight = int(side / m_ratio);
        m_height = (thumbnailHeight >= 24 ? thumbnailHeight : 24) + 3 * frame;
    }
    else if (m_ratio != 0.0 && m_type != NoThumbnails)
    {
        // A portrait image keeps the full height and loses width: ratio 0.5 at side 64 gives 32 x
        // 64. A ratio of 0 skips this and leaves the square.
        m_thumbnailWidthLimit = int(side * m_ratio);
    }
    m_pFormWidget->resize(m_pFormWidget->width(), m_height);
    m_pForm->m_pLayerThumbnail->setFixedSize(m_thumbnailWidthLimit, thumbnailHeight);
    m_pForm->m_pMaskThumbnail->setFixedSize(m_thumbnailWidthLimit, thumbnailHeight);
    m_width = m_pFormWidget->width();
}

void KLLayerDelegate::SetWidth(int width)
{
    // The maximum has to be raised or lowered before the resize, since Qt clamps a resize to it.
    // The form is one pixel narrower than the width reported to the view, and the row height in
    // m_height is not touched.
    m_pFormWidget->setMaximumWidth(width - 1);
    m_pFormWidget->resize(width - 1, m_pFormWidget->sizeHint().height());
    m_width = width;
}

void KLLayerDelegate::SetHistoryStack(KeloUndoStack* stack)
{
    // While this is null, setModelData renames without an undo step.
    m_pHistory = stack;
}

bool KLLayerDelegate::HasMask(const QModelIndex& index) const
{
    // A layer without a mask is recognised by a null thumbnail image in the model.
    return !index.data(KLDocumentModel::MaskThumbnailRole).value<QImage>().isNull();
}

void KLLayerDelegate::ShowLayerInfo(bool show)
{
    m_pForm->m_pInfoLbl->setVisible(show);
    // Kept separately because isVisible() on the label also depends on its parents being shown.
    m_layerInfo = show;
}

bool KLLayerDelegate::IsLayerInfoVisible() const
{
    return m_layerInfo;
}

QRect KLLayerDelegate::RowRect(const QRect& itemRect, bool clampToWidth) const
{
    // Leaves one pixel free on every side: an item of 200 x 40 gives a row from (1, 1) to (198,
    // 38).
    QRect row = QRect(QPoint(0, 0), itemRect.size()).adjusted(1, 1, -1, -1);
    if (clampToWidth && row.width() > m_width)
        row.setWidth(m_width);
    return row;
}

KLLayerDelegate::Zones KLLayerDelegate::MakeZones(const QModelIndex& index, const QRect& row) const
{
    const int e = LayerRowInt(KLResource::LayerSelectionExternalBorderWidth);
    const int m = LayerRowInt(KLResource::LayerSelectionMiddleBorderWidth);
    const int l = KLResource::GetData(KLResource::InternalLayerMargins).toRect().left();

    // Zones that do not apply stay empty: link and mask without a mask, and visibility and layer
    // as well for an invalid index. Users of the zones test for that.
    Zones zones;
    zones.row = row;
    // A strip of 20 pixels at the right end, since both edges of a QRect are inclusive.
    zones.lock = QRect(QPoint(row.right() - 21, row.top()), QPoint(row.right() - 2, row.bottom()));
    if (index.isValid())
    {
        zones.visibility = QRect(QPoint(row.left(), row.top()), QPoint(row.left() + m_visibilityWidth - 1, row.bottom()));

        double h = double(row.bottom() - row.top()) - 2.0 * (m_verticalMargin + e + m);
        // Without thumbnails a square icon is drawn, so the image ratio does not matter.
        const double r = m_type == NoThumbnails ? 1.0 : m_ratio;
        double w = h * r;
        // The thumbnail first takes the height that is free and is then limited in width, keeping
        // its ratio: 60 high at ratio 2 would be 120 wide, so with a limit of 64 it becomes 64 x
        // 32. A ratio of 0 gives width 0 and does not reach the division.
        if (w > m_thumbnailWidthLimit)
        {
            w = m_thumbnailWidthLimit;
            h = m_thumbnailWidthLimit / r;
        }
        QRect& t = zones.layer;
        t.setLeft(row.left() + m_visibilityWidth + l + 4);
        t.setTop(row.top() + m_verticalMargin + e + m + 1);
        // The right edge of a QRect belongs to it, hence the -1: left 30 and width 64 end at 93.
        t.setRight(t.left() + int(w) - 1);
        t.setBottom(t.top() + int(h) - 1);

        if (HasMask(index))
        {
            QRect& k = zones.link;
            k.setLeft(t.right() + m_thumbnailGap + 4);
            k.setRight(k.left() + m_linkWidth - 1);
            // Centres the link icon on the height of the thumbnail, not of the row.
            k.setTop((t.top() + t.bottom()) / 2 - m_linkHeight / 2);
            k.setBottom(k.top() + m_linkHeight - 1);

            QRect& q = zones.mask;
            q.setLeft(k.right() + m_thumbnailGap + 4);
            // The mask gets exactly the size of the layer thumbnail.
            q.setRight(q.left() + (t.right() - t.left()));
            q.setTop(t.top());
            q.setBottom(t.bottom());
        }
    }
    // The name starts after the last thumbnail present and stops short of the lock column. On a
    // narrow row the result can be empty.
    const QRect& after = zones.mask.isEmpty() ? zones.layer : zones.mask;
    zones.name = QRect(QPoint(after.right() + m_thumbnailGap + 5, row.top() + 1),
                       QPoint(row.right() - m_lockWidth - m_thumbnailGap - 2, row.bottom()));
    return zones;
}

int KLLayerDelegate::MouseClick(const QModelIndex& index, const QPoint& point, const QRect& rect) const
{
    QMutexLocker locker(&m_mutex);
    // The point must be relative to the item, like the zones. The row is not clamped to m_width
    // here, so the name zone follows the real width of the item.
    const Zones zones = MakeZones(index, RowRect(rect, false));
    // The order fixes the return values: visibility 1, layer 2, link 3, mask 4, name 5. It must
    // match the numbering of the zone constants. Empty zones contain no point and are passed over;
    // the lock is not a click zone.
    const QRect* ordered[] = {&zones.visibility, &zones.layer, &zones.link, &zones.mask, &zones.name};
    for (int zone = 0; zone < 5; ++zone)
        if (ordered[zone]->contains(point))
            return zone + 1;
    return NoZone;
}

QSize KLLayerDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(m_width, m_height);
}

QImage KLLayerDelegate::AdjustThumbnailLayerImage(const QImage& image, const QSize& size) const
{
    return KLThumbnailChecker::Compose(image, size, m_pTransform, m_checker);
}

QImage KLLayerDelegate::AdjustThumbnailMaskImage(const QImage& image, const QSize& size)
{
    if (image.isNull())
        return image;
    // The image is stretched to the given size, which paint takes from the mask zone.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPainterPath KLLayerDelegate::GetBorderPath(const QRect& rect)
{
    const double l = rect.left();
    const double t = rect.top();
    // right() and bottom() name the last pixel inside, so 1 is added to reach the outer edge.
    const double r = rect.right() + 1;
    const double b = rect.bottom() + 1;
    // The path consists of four open corner brackets whose arms are a quarter of the side: a 40 x
    // 20 rectangle gets arms of 10 across and 5 down.
    const double a = rect.width() * 0.25;
    const double c = rect.height() * 0.25;
    QPainterPath path;
    path.moveTo(l, t + c);
    path.lineTo(l, t);
    path.lineTo(l + a, t);
    path.moveTo(r - a, t);
    path.lineTo(r, t);
    path.lineTo(r, t + c);
    path.moveTo(r, b - c);
    path.lineTo(r, b);
    path.lineTo(r - a, b);
    path.moveTo(l + a, b);
    path.lineTo(l, b);
    path.lineTo(l, b - c);
    return path;
}

void KLLayerDelegate::PaintThumbnail(QPainter* painter, const QPixmap& pixmap, const QRect& area, bool target) const
{
    painter->drawPixmap(area.topLeft(), pixmap);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so moving
    // just the top and left edges puts the line right outside the thumbnail on all sides.
    const QRect frame = area.adjusted(-1, -1, 0, 0);
    painter->setBrush(Qt::NoBrush);
    if (target)
        painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(Qt::black, 1));
    painter->drawRect(frame);
    if (!target)
        return;
    const int e = LayerRowInt(KLResource::LayerSelectionExternalBorderWidth);
    const int m = LayerRowInt(KLResource::LayerSelectionMiddleBorderWidth);
    // Half the pen width, but at least 1, because a pen draws centred on its path.
    const int a = std::max(e / 2, 1);
    const int b = std::max(m / 2, 1);
    // With border widths of 4 and 2, a is 2 and b is 1: the brackets run 4 pixels outside the
    // frame, and the middle border, drawn 3 further in, runs 1 pixel outside it.
    const QRect grown = frame.adjusted(-(a + m), -(a + m), a + m, a + m);
    painter->setPen(QPen(LayerRowColour(KLResource::LayerSelectionExternalBorderColor), e, Qt::SolidLine));
    painter->drawPath(GetBorderPath(grown));
    painter->setPen(QPen(LayerRowColour(KLResource::LayerSelectionMiddleBorderColor), m, Qt::SolidLine));
    painter->drawRect(grown.adjusted(a + b, a + b, -(a + b), -(a + b)));
}

void KLLayerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    // From here on everything is drawn in item coordinates, which is what the zones use; the last
    // restore undoes the shift.
    painter->translate(option.rect.topLeft());
    const Zones zones = MakeZones(index, RowRect(option.rect, true));
    const QRect& row = zones.row;
    const bool selected = option.state & QStyle::State_Selected;

    painter->save();
    if (selected)
        painter->fillRect(row, LayerRowColour(KLResource::LayerSelectionColor));
    painter->setPen(LayerRowColour(KLResource::LayerBordersColor));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(row);

    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionViewItem check(option);
    // The style reports a size for the check indicator only if the item claims to have one, so the
    // flag is set before asking.
    check.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QSize indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, option.widget).size();
    check.state &= ~QStyle::State_HasFocus;
    // Both flags are cleared first, as the incoming state may hold one of them and the style
    // should see exactly one.
    check.state &= ~(QStyle::State_On | QStyle::State_Off);
    check.state |= index.data(KLDocumentModel::VisibleRole).toBool() ? QStyle::State_On : QStyle::State_Off;
    // Centres the box in the visibility column: with row.left() 1, a column of 24 and an indicator
    // of 13, the centre is 12 and the box starts at 6.
    check.rect = QRect(QPoint((2 * row.left() + m_visibilityWidth - 1) / 2 - (indicator.width() - 1) / 2,
                              (row.top() + row.bottom()) / 2 - (indicator.height() - 1) / 2),
                       indicator);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, option.widget);

    const uint locks = index.data(KLDocumentModel::LockFlagsRole).toUInt();
    if (locks != 0)
    {
        const QPixmap lock = LayerRowIcon(
            (locks & 0x08u) ? QStringLiteral("theme:fulllock.png") : QStringLiteral("theme:partiallylock.png"),
            QSize(16, 16));
        if (!lock.isNull())
            painter->drawPixmap((zones.lock.left() + zones.lock.right()) / 2 - lock.width() / 2,
                                (row.top() + row.bottom()) / 2 - lock.height() / 2, lock);
    }
    painter->restore();

    // The layer thumbnail.
    painter->save();
    QPixmap layer;
    if (m_type == NoThumbnails)
    {
        layer = LayerRowIcon(QStringLiteral("theme:picture.png"), zones.layer.size());
    }
    else
    {
        const QImage image = index.data(KLDocumentModel::LayerThumbnailRole).value<QImage>();
        // Without an image or room for it the pixmap stays null, and PaintThumbnail then draws the
        // frame alone.
        if (!image.isNull() && !zones.layer.isEmpty())
            layer = QPixmap::fromImage(AdjustThumbnailLayerImage(image, zones.layer.size()));
    }
    PaintThumbnail(painter, layer, zones.layer, index.data(KLDocumentModel::LayerSelectedRole).toBool());
    painter->restore();

    // The mask thumbnail.
    if (!zones.mask.isEmpty())
    {
        painter->save();
        QPixmap mask;
        if (m_type == NoThumbnails)
            mask = LayerRowIcon(QStringLiteral("theme:layermask.png"), zones.mask.size());
        else
            mask = QPixmap::fromImage(AdjustThumbnailMaskImage(
                index.data(KLDocumentModel::MaskThumbnailRole).value<QImage>(), zones.mask.size()));
        painter->drawPixmap(zones.mask.topLeft(), mask);
        // A disabled mask is crossed out in red over its thumbnail.
        if (!index.data(KLDocumentModel::MaskEnabledRole).toBool())
        {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(QPen(Qt::red, 2, Qt::SolidLine));
            painter->drawLine(zones.mask.topLeft(), zones.mask.bottomRight());
            painter->drawLine(zones.mask.bottomLeft(), zones.mask.topRight());
            painter->restore();
        }
        // The mask picture is already drawn. A null pixmap adds just the frame, which so ends up
        // above the picture and the cross.
        PaintThumbnail(painter, QPixmap(), zones.mask, index.data(KLDocumentModel::MaskSelectedRole).toBool());
        painter->restore();
    }

    // The link icon.
    if (index.data(KLDocumentModel::MaskLinkedRole).toBool() && !zones.link.isEmpty())
    {
        const QPixmap link = LayerRowIcon(QStringLiteral("theme:link.png"), zones.link.size());
        if (!link.isNull())
            painter->drawPixmap(zones.link.topLeft(), link);
    }

    // The name.
    if (index.isValid() && !zones.name.isEmpty())
    {
        painter->setPen(LayerRowColour(selected ? KLResource::LayerSelectionTextColor : KLResource::LayerTextColor));
        painter->setFont(option.font);
        // A name that does not fit is cut at the end and marked with an ellipsis.
        const QString name = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                           zones.name.width());
        painter->drawText(zones.name, Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    painter->restore();
}

QWidget* KLLayerDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return new QLineEdit(parent);
}

void KLLayerDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::DisplayRole).toString());
}

void KLLayerDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    auto* layers = qobject_cast<KLDocumentModel*>(model);
    // A foreign editor or model, or a row that has gone, leaves the document untouched.
    if (!index.isValid() || !line || !layers)
        return;
    KLDocumentInterface* document = layers->GetDocument();
    if (!document)
        return;
    // Rows count from 0 and layers from 1, so row 0 renames layer 1.
    const uint layer = uint(index.row() + 1);
    if (!m_pHistory)
    {
        document->SetLayerName(layer, line->text());
        return;
    }
    auto* data = new LayerNameChangeCommandData;
    data->SetLayerID(layer);
    // The old name is fetched while the document still has it, since undo needs it later.
    data->SetOldName(document->GetLayerName(layer));
    data->SetNewName(line->text());
    std::unique_ptr<KeloCommand> command = std::make_unique<LayerNameChangeCommand>(document);
    command->setText(QObject::tr("Set layer name"));
    command->SetCommandData(data);
    HandOverCommand(m_pHistory.data(), command, data);
}

void KLLayerDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    if (!qobject_cast<QLineEdit*>(editor))
        return;
    // A minimum width would keep the editor from shrinking into a narrow name zone.
    editor->setMinimumWidth(0);
    // Clamped as in paint, so the editor covers the drawn name. The zone is moved back into view
    // coordinates and trimmed by 2 pixels above and below.
    const Zones zones = MakeZones(index, RowRect(option.rect, true));
    editor->setGeometry(zones.name.translated(option.rect.topLeft()).adjusted(0, 2, 0, -2));
}
