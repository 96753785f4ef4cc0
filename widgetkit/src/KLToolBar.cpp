/*
 * Extends QToolBar with a row of widgets that can be filled at chosen positions. The tool bar
 * itself hosts one content widget; separators, spacers and buttons alike go through AddWidget into
 * the row inside it. Each added action gets a tool button, and the map between them lets the
 * button be removed when its action is destroyed.
 */
#include "KLToolBar.h"

#include "KLDestroyedKey.h"
#include "KLToolBarPrivate.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QToolButton>

namespace
{
// Runs while the members are initialised, when the QToolBar base is already built and can act as
// parent. The stretch in the far column 1000 takes the spare width, so widgets in lower columns
// stay packed to the left.
KLToolBarPrivate* MakeToolBarPrivate(KLToolBar* owner)
{
    auto* content = new QWidget(owner);
    auto* layout = new QGridLayout(content);
    layout->setMargin(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1000);
    return new KLToolBarPrivate(owner, content, layout);
}
} // namespace

KLToolBar::KLToolBar(const QString& title, QWidget* parent)
    : QToolBar(title, parent)
    , d(MakeToolBarPrivate(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    d->content->setObjectName(QStringLiteral("KLTOOLBARCONTENT"));
    d->content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // This is QToolBar's own addWidget, which hosts the content as a single item; AddWidget with a
    // capital letter fills the row within it.
    addWidget(d->content);
    connect(this, &QToolBar::topLevelChanged, this, &KLToolBar::OnTopLevelChanged);
}

KLToolBar::KLToolBar(QWidget* parent)
    : KLToolBar(QString(), parent)
{
}

KLToolBar::~KLToolBar()
{
    // Actions that are children die after this body; they must not call back.
    for (QAction* action : d->actions)
        disconnect(action, nullptr, this, nullptr);
    delete d;
}

void KLToolBar::AddWidget(QWidget* widget)
{
    AddWidget(widget, -1);
}

void KLToolBar::AddWidget(QWidget* widget, int position)
{
    d->row.Insert(widget, position);
}

void KLToolBar::AddSeparator(int position)
{
    auto* separator = new QWidget;
    separator->setObjectName(QStringLiteral("KLTOOLBARSEPARATOR"));
    // Equal minimum and maximum pin the line to a width of one pixel.
    separator->setMinimumWidth(1);
    separator->setMaximumWidth(1);
    AddWidget(separator, position);
}

void KLToolBar::AddSpacer(int position)
{
    auto* spacer = new QWidget;
    // Grows sideways, pushing the widgets that follow it away, and stays one pixel high.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    spacer->setMinimumHeight(1);
    spacer->setMaximumHeight(1);
    AddWidget(spacer, position);
}

QToolButton* KLToolBar::AddButton(const QIcon& icon, const QString& toolTip)
{
    return AddButton(QString(), icon, toolTip, -1);
}

QToolButton* KLToolBar::AddButton(const QString& text, const QIcon& icon, const QString& toolTip, int position)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(iconSize());
    // The buttons sit inside the content widget, so changes of the tool bar's icon size and button
    // style are passed on by hand. With the button as receiver, the connections end when it is
    // deleted.
    connect(this, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
    connect(this, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
    button->setText(text);
    button->setIcon(icon);
    button->setToolTip(toolTip);
    AddWidget(button, position);
    return button;
}

void KLToolBar::AddAction(QAction* action)
{
    AddAction(action, -1);
}

// Null and an action that already has a button are ignored. An action passed in keeps its owner;
// the tool bar only refers to it.
void KLToolBar::AddAction(QAction* action, int position)
{
    if (!action || d->buttons.contains(action))
        return;
    d->actions.append(action);
    QToolButton* button = AddButton(action->text(), action->icon(), action->toolTip(), position);
    d->buttons.insert(action, button);
    connect(action, &QObject::destroyed, this, &KLToolBar::OnActionDestroyed);
    // From here on the button takes text, icon, tool tip and enabled state from the action and
    // triggers it when clicked.
    button->setDefaultAction(action);
}

QAction* KLToolBar::AddAction(const QIcon& icon, const QString& text, const QString& toolTip)
{
    auto* action = new QAction(icon, text, this);
    action->setToolTip(toolTip);
    AddAction(action, -1);
    return action;
}

QList<QAction*> KLToolBar::Actions() const
{
    return d->actions;
}

void KLToolBar::RemoveWidget(QWidget* widget)
{
    d->row.Remove(widget);
}

// The signal comes from the QObject destructor, when the QAction part is already gone. The pointer
// may therefore serve as a key for the search but must not be used as an action.
void KLToolBar::OnActionDestroyed(QObject* object)
{
    const auto it = FindDestroyedKey(d->buttons, object);
    if (it == d->buttons.end())
        return;
    // The button and the key are read before erase() makes the iterator invalid, and the button
    // leaves the row before it is deleted.
    QToolButton* button = it.value();
    d->actions.removeAll(it.key());
    d->buttons.erase(it);
    d->row.Remove(button);
    delete button;
}

void KLToolBar::OnTopLevelChanged(bool floating)
{
    // A floating bar is held at exactly its size hint, so it shrinks or grows with its content; a
    // docked one may be stretched between minimum and maximum.
    if (layout())
        layout()->setSizeConstraint(floating ? QLayout::SetFixedSize : QLayout::SetMinAndMaxSize);
}
