/*
 * Lays out a window's title bar: icon, title, a stretch, a group of buttons and a second row
 * beneath them. All of these live in a background widget that can be exchanged at run time. The
 * private data remembers each placed widget by group, which both gives the next free cell and lets
 * ReplaceBackground carry the widgets over before the old background is deleted.
 */
#include "KLTitleBar.h"

#include "KLResource.h"
#include "KLTitleBarPrivate.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

namespace
{
// The four edges of the rectangle serve as margins, not as position and size: QRect(QPoint(4, 2),
// QPoint(8, 3)) means left 4, top 2, right 8 and bottom 3.
QRect TitleBarMargins()
{
    return KLResource::GetData(KLResource::TitleBarMargins).toRect();
}
} // namespace

// Expects a widget without a layout, since a new QGridLayout does not install itself over an
// existing one. The button and bottom layouts must have no parent when they are added.
void KLTitleBarPrivate::LayOutBackground(QWidget* widget, int verticalSpacing)
{
    auto* layout = new QGridLayout(widget);
    layout->setMargin(0);
    const QRect m = TitleBarMargins();
    layout->setContentsMargins(m.left(), m.top(), m.right(), m.bottom());
    layout->setHorizontalSpacing(3);
    layout->setVerticalSpacing(verticalSpacing);
    layout->addWidget(iconLabel, 0, 0);
    layout->addWidget(titleLabel, 0, 1);
    // The expanding column takes the spare width and so keeps the buttons at the right edge.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Maximum), 0, 2);
    layout->addLayout(buttonLayout, 0, 3);
    layout->addLayout(bottomLayout, 1, 0, 1, 4);
}

KLTitleBar::KLTitleBar(QWidget* parent)
    : QWidget(parent)
    , d(new KLTitleBarPrivate)
{
    auto* own = new QGridLayout(this);
    own->setSpacing(0);
    own->setMargin(0);

    d->background = new QWidget(this);
    d->background->setObjectName(QStringLiteral("TITLECONTENT"));
    d->background->setMouseTracking(true);
    own->addWidget(d->background, 0, 0);

    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    d->iconLabel = new QLabel(d->background);
    d->titleLabel = new QLabel(d->background);
    for (QLabel* label : {d->iconLabel, d->titleLabel})
    {
        label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        // Without a cursor of its own a child shows its parent's, which may be set to another
        // shape.
        label->setCursor(Qt::ArrowCursor);
    }
    d->iconLabel->hide();
    // SetIcon reads this maximum back as the pixel size to request.
    d->iconLabel->setMaximumSize(iconSize, iconSize);

    d->buttonLayout = new QGridLayout;
    d->buttonLayout->setContentsMargins(0, 0, 0, 0);
    d->buttonLayout->setSpacing(3);
    d->bottomLayout = new QGridLayout;
    d->bottomLayout->setContentsMargins(0, 0, 0, 0);
    d->bottomLayout->setSpacing(0);
    d->LayOutBackground(d->background, 0);

    setAttribute(Qt::WA_TranslucentBackground);
}

KLTitleBar::~KLTitleBar()
{
    delete d;
}

QToolButton* KLTitleBar::AddButton(Qt::Alignment alignment, const QString& toolTip)
{
    auto* button = new QToolButton(d->background);
    button->setToolTip(toolTip);
    AddWidget(button, alignment);
    return button;
}

QToolButton* KLTitleBar::AddButton(const QIcon& icon, Qt::Alignment alignment, const QString& toolTip)
{
    auto* button = new QToolButton(d->background);
    button->setIcon(icon);
    button->setToolTip(toolTip);
    AddWidget(button, alignment);
    return button;
}

// Compares the alignment as a whole, not by flag: AlignLeft | AlignTop is not AlignLeft and lands
// in the right group. Alignment 0 places the widget nowhere and just sets its cursor. Columns come
// from the list sizes, so right widgets get 1000, 999, 998 and left ones 0, 1, 2.
void KLTitleBar::AddWidget(QWidget* widget, Qt::Alignment alignment)
{
    if (!widget)
        return;
    if (alignment == Qt::AlignBottom)
    {
        d->bottomLayout->addWidget(widget, d->bottomWidgets.size(), 0);
        d->bottomWidgets.append(widget);
    }
    else if (alignment == Qt::AlignLeft)
    {
        d->buttonLayout->addWidget(widget, 0, d->leftWidgets.size());
        d->leftWidgets.append(widget);
    }
    else if (alignment != 0)
    {
        // From the right edge inwards: the first right widget stays rightmost.
        d->buttonLayout->addWidget(widget, 0, 1000 - d->rightWidgets.size());
        d->rightWidgets.append(widget);
    }
    widget->setCursor(Qt::ArrowCursor);
}

void KLTitleBar::SetTitle(const QString& title)
{
    d->titleLabel->setText(title);
}

void KLTitleBar::SetIcon(const QIcon& icon)
{
    if (icon.isNull())
    {
        d->iconLabel->clear();
        d->iconLabel->hide();
        return;
    }
    const int w = d->iconLabel->maximumWidth();
    d->iconLabel->setPixmap(icon.pixmap(w, w, QIcon::Normal, QIcon::Off));
    d->iconLabel->show();
}

// Applies to the current background only; ReplaceBackground starts again from the margins in the
// resource.
void KLTitleBar::SetContentsMargins(int left, int top, int right, int bottom)
{
    if (auto* grid = qobject_cast<QGridLayout*>(d->background->layout()))
        grid->setContentsMargins(left, top, right, bottom);
}

// Takes ownership of the new background and deletes the old one. Everything to be kept must have
// left the old widget by then, because it would otherwise be deleted as its child. Null and the
// current background are ignored.
void KLTitleBar::ReplaceBackground(QWidget* background)
{
    if (!background || background == d->background)
        return;
    // Taken before the move, as changing the parent hides a widget. isHidden() gives the widget's
    // own setting even while the whole window is not shown.
    const bool iconVisible = !d->iconLabel->isHidden();
    const bool titleVisible = !d->titleLabel->isHidden();
    if (auto* grid = qobject_cast<QGridLayout*>(d->background->layout()))
    {
        // The old grid dies with the old background, so the shared items are taken out first. The
        // two inner layouts also need their parent cleared, or they would be deleted with the grid
        // and refused by the new one.
        grid->removeWidget(d->iconLabel);
        grid->removeWidget(d->titleLabel);
        grid->removeItem(d->buttonLayout);
        grid->removeItem(d->bottomLayout);
        d->buttonLayout->setParent(nullptr);
        d->bottomLayout->setParent(nullptr);
    }
    auto reparent = [background](QWidget* widget) {
        if (!widget)
            return;
        const bool visible = !widget->isHidden();
        widget->setParent(background, widget->windowFlags());
        widget->setVisible(visible);
    };
    reparent(d->iconLabel);
    reparent(d->titleLabel);
    // The lists hold guarded pointers: a widget deleted in the meantime reads as null and is
    // skipped by the lambda.
    for (const auto* list : {&d->leftWidgets, &d->rightWidgets, &d->bottomWidgets})
        for (const QPointer<QWidget>& widget : *list)
            reparent(widget);
    d->iconLabel->setVisible(iconVisible);
    d->titleLabel->setVisible(titleVisible);

    // A layout that came with the new background would block the one installed next.
    delete background->layout();
    d->LayOutBackground(background, 1);

    layout()->addWidget(background);
    QWidget* old = d->background;
    const Qt::WindowFlags flags = old->windowFlags();
    d->background = background;
    delete old;
    background->setObjectName(QStringLiteral("TITLECONTENT"));
    background->setParent(this, flags);
    background->setMouseTracking(true);
    // setParent() has just hidden the background, so it must be shown again.
    background->show();
}

void KLTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit DoubleClicked(event->button());
    QWidget::mouseDoubleClickEvent(event);
}
