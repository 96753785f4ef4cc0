/*
 * Shows a row of widgets in a frame that looks like a tool button and opens a menu for switching
 * each widget on or off. Three visibilities are kept in step: the widget's, the check mark of its
 * menu entry and, for buttons made from an action, the action's. Show and Hide events seen by the
 * event filter lead to FollowVisibility, while a change of the action arrives in OnActionChanged.
 * Destroying an action deletes its button, and that in turn removes the menu entry.
 */
#include "KLToolBarContainer.h"

#include "KLDestroyedKey.h"
#include "KLToolBarContainerPrivate.h"
#include "KLToolBarWidgetContainer.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QToolButton>

// Carries a widget's visibility over to its menu entry and to its action, if it has one. Hiding a
// button by code unchecks the entry and then hides the action. When only the window is hidden, the
// widget gets a Hide event too, but isHidden() stays false and the entry remains checked.
void KLToolBarContainerPrivate::FollowVisibility(QWidget* widget)
{
    QAction* entry = menuEntries.value(widget);
    if (!entry)
        return;
    // The widget's own choice, not whether its window happens to be shown.
    const bool visible = !widget->isHidden();
    {
        // The entry's toggled signal is connected to the widget's setVisible, so without the
        // blocker the change would be sent back to the widget.
        const QSignalBlocker blocker(entry);
        entry->setChecked(visible);
    }
    // The map leads from action to button, so the way back needs a search. A widget added without
    // an action matches nothing.
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it)
    {
        if (it.value() != widget)
            continue;
        // The action's change must not come back to the button.
        followingVisibility = true;
        it.key()->setVisible(visible);
        followingVisibility = false;
    }
}

KLToolBarContainer::KLToolBarContainer(QWidget* parent)
    : QWidget(parent)
    , d(new KLToolBarContainerPrivate(this))
{
    auto* layout = new QGridLayout(this);
    layout->setMargin(0);
    layout->setSpacing(0);
    // Room on the right for the menu indicator.
    layout->setContentsMargins(0, 0, 10, 0);
    d->row = new KLToolBarWidgetContainer(this);
    d->row->setObjectName(QStringLiteral("CONTAINER"));
    // A press on the row must not travel up to mousePressEvent, which would open the menu.
    d->row->setAttribute(Qt::WA_NoMousePropagation);
    layout->addWidget(d->row, 0, 0);
    d->menu = new QMenu(this);
    connect(d->menu, &QMenu::aboutToHide, this, &KLToolBarContainer::OnMenuAboutToHide);
    d->row->installEventFilter(this);
    d->menu->installEventFilter(this);
}

KLToolBarContainer::~KLToolBarContainer()
{
    // Widgets and actions that are children die after this body; they must not call back.
    for (QObject* widget : d->menuEntries.keys())
        disconnect(widget, nullptr, this, nullptr);
    for (QAction* action : d->actions)
        disconnect(action, nullptr, this, nullptr);
    delete d;
    d = nullptr;
}

QAction* KLToolBarContainer::AddAction(const QIcon& icon, const QString& text, const QString& toolTip, int position)
{
    auto* action = new QAction(icon, text, this);
    action->setToolTip(toolTip);
    AddAction(action, position);
    return action;
}

void KLToolBarContainer::AddAction(QAction* action, int position)
{
    if (!action || d->buttons.contains(action))
        return;
    d->actions.append(action);
    QToolButton* button = AddButton(action->text(), action->icon(), action->toolTip(), position);
    d->buttons.insert(action, button);
    connect(action, &QObject::destroyed, this, &KLToolBarContainer::OnActionDestroyed);
    button->setDefaultAction(action);
    // The starting visibility is copied here because the changed signal reports later changes
    // only.
    button->setVisible(action->isVisible());
    connect(action, &QAction::changed, this, &KLToolBarContainer::OnActionChanged);
}

QToolButton* KLToolBarContainer::AddButton(const QString& text, const QIcon& icon, const QString& toolTip, int position)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    // AddWidget takes the caption of the menu entry from the window title, so it must be set
    // before that call.
    button->setWindowTitle(text);
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(icon);
    button->setToolTip(toolTip);
    AddWidget(button, position);
    return button;
}

// Null and a widget that already has a menu entry are ignored. The caption is read once; a later
// change of the window title does not reach the menu.
void KLToolBarContainer::AddWidget(QWidget* widget, int position)
{
    if (!widget || d->menuEntries.contains(widget))
        return;
    d->row->Insert(widget, position);
    QAction* entry = d->menu->addAction(widget->windowTitle());
    entry->setCheckable(true);
    entry->setChecked(!widget->isHidden());
    connect(entry, &QAction::toggled, widget, &QWidget::setVisible);
    d->menuEntries.insert(widget, entry);
    connect(widget, &QObject::destroyed, this, &KLToolBarContainer::OnWidgetDestroyed);
    // Installed so that hiding or showing the widget by any route, not just by the menu, updates
    // the entry.
    widget->installEventFilter(this);
}

void KLToolBarContainer::RemoveWidget(QWidget* widget)
{
    d->row->Remove(widget);
}

void KLToolBarContainer::OnActionChanged()
{
    // The change was caused by FollowVisibility, so the button already has the right state.
    if (d->followingVisibility)
        return;
    auto* action = qobject_cast<QAction*>(sender());
    if (QToolButton* button = d->buttons.value(action))
        button->setVisible(action->isVisible());
}

void KLToolBarContainer::OnActionDestroyed(QObject* object)
{
    const auto it = FindDestroyedKey(d->buttons, object);
    if (it == d->buttons.end())
        return;
    QToolButton* button = it.value();
    d->actions.removeAll(it.key());
    d->buttons.erase(it);
    // Deleting the button makes it emit destroyed, which runs OnWidgetDestroyed for the menu entry
    // and lets the row drop it as well. The iterator is done with by then.
    delete button;
}

void KLToolBarContainer::OnWidgetDestroyed(QObject* object)
{
    // The widget is partly destroyed at this point; its address is just looked up and never used
    // as a widget. Deleting the entry also takes it off the menu.
    const auto it = d->menuEntries.find(object);
    if (it == d->menuEntries.end())
        return;
    delete it.value();
    d->menuEntries.erase(it);
}

void KLToolBarContainer::OnMenuAboutToHide()
{
    // Undoes the pressed look that mousePressEvent set when it opened the menu.
    d->addedState &= ~QStyle::State_Sunken;
    update();
}

bool KLToolBarContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (!d)
        return false;
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && d->menuEntries.contains(watched))
    {
        // The cast holds because AddWidget, which takes a QWidget, is where the keys come from.
        d->FollowVisibility(static_cast<QWidget*>(watched));
    }
    else if (watched == d->menu && type == QEvent::MouseButtonPress)
    {
        // The press that closes the menu on the frame must not open it again.
        const QPoint pos = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPos());
        // Qt may replay the press that closes a popup to the widget below it. Here that would be
        // this frame, whose mousePressEvent would show the menu anew.
        if (rect().contains(pos) && d->menu->isVisible())
            d->menu->setAttribute(Qt::WA_NoMouseReplay);
    }
    else if (watched == d->row && (type == QEvent::Enter || type == QEvent::Leave))
    {
        // Over the child widgets the frame does not show its hover look.
        if (type == QEvent::Enter)
            d->stateMask &= ~QStyle::State_MouseOver;
        else
            d->stateMask |= QStyle::State_MouseOver;
        update();
    }
    return QObject::eventFilter(watched, event);
}

void KLToolBarContainer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || d->menu->isVisible() || d->menu->actions().isEmpty())
        return;
    d->addedState |= QStyle::State_Sunken;
    // Lines up the right edges and leaves a pixel below the frame: with a frame of 300x24 and a
    // menu 120 wide, the offset is (180, 25). A menu wider than the frame gets a negative offset
    // and reaches out to the left.
    d->menu->popup(mapToGlobal(QPoint(0, 0)) + QPoint(width() - d->menu->sizeHint().width(), height() + 1));
    update();
}

void KLToolBarContainer::paintEvent(QPaintEvent*)
{
    QStyleOptionToolButton option;
    option.initFrom(this);
    option.features |= QStyleOptionToolButton::HasMenu;
    // The added bits go in before the mask is applied, so the mask has the last word: with
    // State_MouseOver masked out, the hover look is gone even if initFrom() reported it.
    option.state = QStyle::State((option.state | d->addedState) & d->stateMask);
    QStylePainter painter(this);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
