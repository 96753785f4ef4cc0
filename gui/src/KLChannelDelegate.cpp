/*
 * Draws the rows of a channel list by loading each row's data into one hidden Qt form and
 * rendering that form into the view. Painting, size hints, hit testing and editor placement all
 * start with Setup, which fills the shared form and lays it out, so the form describes just the
 * last row loaded. The constructor derives the thumbnail size from the type and aspect ratio, and
 * SetWidth has to follow whenever the view's width changes.
 */
#include "KLChannelDelegate.h"

#include "KLResource.h"
#include "KLThumbnailChecker.h"
#include "ui_KLChannelDelegate.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>

namespace
{
int ChannelThumbnailSide(KLChannelDelegate::Type type)
{
    switch (type)
    {
    case KLChannelDelegate::NoThumbnails:
        return 0;
    case KLChannelDelegate::SmallThumbnails:
        return 32;
    case KLChannelDelegate::LargeThumbnails:
        return 64;
    default:
        return 48;
    }
}

// Heights for square thumbnails leave 6 pixels to spare: side 32 gives 38, 48 gives 54 and 64
// gives 70.
int ChannelFormHeight(KLChannelDelegate::Type type)
{
    switch (type)
    {
    case KLChannelDelegate::NoThumbnails:
        return 28;
    case KLChannelDelegate::SmallThumbnails:
        return 38;
    case KLChannelDelegate::LargeThumbnails:
        return 70;
    default:
        return 54;
    }
}
} // namespace

KLChannelDelegate::KLChannelDelegate(double ratio, Type type, KLColorTransformBase* transform, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_type(type)
    , m_ratio(ratio)
    , m_pFormWidget(new QWidget)
    , m_pForm(new Ui::ChannelDelegate)
    , m_pTransform(transform)
    , m_checker(KLThumbnailChecker::MakeTile())
{
    m_pForm->setupUi(m_pFormWidget);
    // The row size is the delegate's to set: laying the form out for a row
    // must not grow it to the layout's minimum.
    m_pFormWidget->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    m_pForm->m_pVisibleChb->setChecked(true);
    UpdateThumbnailGeometry();
}

// Neither the form widget nor the Ui struct has a parent, so both are freed here. The colour
// transform is not, and it must outlive the delegate.
KLChannelDelegate::~KLChannelDelegate()
{
    delete m_pForm;
    delete m_pFormWidget;
}

double KLChannelDelegate::GetRatio() const
{
    return m_ratio;
}

KLChannelDelegate::Type KLChannelDelegate::GetType()
{
    return m_type;
}

// The longer side of the canvas gets the full thumbnail side and the other shrinks by the ratio.
// Small thumbnails at ratio 2.0 are 32 by 16, and at 0.5 they are 16 by 32. A ratio of 0 leaves
// the thumbnail square.
void KLChannelDelegate::UpdateThumbnailGeometry()
{
    const int side = ChannelThumbnailSide(m_type);
    int width = side;
    int height = side;
    int formHeight = ChannelFormHeight(m_type);
    m_pForm->m_pThumbnail->setVisible(m_type != NoThumbnails);
    if (m_ratio >= 1.0)
    {
        height = int(side / m_ratio);
        // The row shrinks with a wide thumbnail, but not below 30: height 16 gives 30 and height
        // 32 gives 38.
        formHeight = height < 24 ? 30 : height + 6;
    }
    else if (m_ratio != 0.0)
    {
        width = int(side * m_ratio);
    }
    m_pFormWidget->resize(m_pFormWidget->width(), formHeight);
    m_pForm->m_pThumbnail->setFixedSize(width, height);
}

void KLChannelDelegate::SetWidth(int width)
{
    m_pFormWidget->setMaximumWidth(width - 1);
    m_pFormWidget->resize(width - 1, m_pFormWidget->sizeHint().height());
}

// This can be const because the form is scratch space behind a pointer. Read the geometry right
// after the call, before another row is loaded.
void KLChannelDelegate::Setup(const QModelIndex& index) const
{
    m_pForm->m_pTextLbl->setText(index.data(Qt::DisplayRole).toString());
    m_pForm->m_pThumbnail->setPixmap(
        QPixmap::fromImage(AdjustThumbnailImage(index.data(Qt::DecorationRole).value<QImage>())));
    m_pForm->m_pShortcutLbl->setText(index.data(Qt::UserRole + 1).toString());
    m_pForm->m_pVisibleChb->setChecked(index.data(Qt::CheckStateRole).toBool());
    // The form is never shown: its layout places the children only when asked.
    m_pFormWidget->layout()->activate();
}

// A null image stays null, which clears the label instead of leaving the previous row's thumbnail
// in it.
QImage KLChannelDelegate::AdjustThumbnailImage(const QImage& image) const
{
    if (image.isNull())
        return QImage();
    return KLThumbnailChecker::Compose(image, m_pForm->m_pThumbnail->size(), m_pTransform, m_checker);
}

int KLChannelDelegate::MouseClick(const QModelIndex& index, const QPoint& point) const
{
    Setup(index);
    if (m_pForm->m_pVisibleFrame->geometry().contains(point))
        return VisibilityZone;
    if (m_pForm->m_pTextLbl->geometry().contains(point))
        return NameZone;
    return NoZone;
}

QSize KLChannelDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    Setup(index);
    return m_pFormWidget->size();
}

void KLChannelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->translate(option.rect.topLeft());
    Setup(index);

    const QSize formSize = m_pFormWidget->size();
    const int columnWidth = m_pForm->m_pVisibleFrame->width();
    QPixmap pixmap(formSize);
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends rowPainter before the pixmap is drawn. DrawChildren leaves out the
        // form's own background, so the selection colour shows behind the children.
        QPainter rowPainter(&pixmap);
        if (option.state & QStyle::State_Selected)
        {
            const QColor selection = KLResource::GetData(KLResource::ChannelSelectionColor).value<QColor>();
            // A QRect made from two points includes both corners, hence the minus 1.
            rowPainter.fillRect(QRect(QPoint(columnWidth, 0), QPoint(formSize.width() - 1, formSize.height() - 1)),
                                selection);
        }
        m_pFormWidget->render(&rowPainter, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
    }
    painter->drawPixmap(0, 0, pixmap);

    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_pForm->m_pThumbnail->frameGeometry().adjusted(-1, -1, 0, 0));
    painter->setPen(QPen(QColor(128, 128, 128), 1, Qt::SolidLine));
    // Widening the rectangle pushes its side lines out of view: for a form 199 wide in a 200 pixel
    // viewport they fall at x -1 and 200, and the horizontal lines remain.
    painter->drawRect(QRect(QPoint(0, 0), formSize).adjusted(-1, 0, 1, 0));
    painter->drawLine(columnWidth, 0, columnWidth, formSize.height() - 1);
    painter->restore();
}

QWidget* KLChannelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return new QLineEdit(parent);
}

void KLChannelDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::DisplayRole).toString());
}

void KLChannelDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void KLChannelDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    if (!qobject_cast<QLineEdit*>(editor))
        return;
    Setup(index);
    const QRect label = m_pForm->m_pTextLbl->geometry();
    // The label rectangle moves from form to viewport coordinates and grows 2 pixels at top and
    // bottom, so a 16 pixel label gets a 20 pixel editor.
    editor->setGeometry(QRect(option.rect.topLeft() + label.topLeft(), label.size()).adjusted(0, -2, 0, 2));
}
