/*
 * A tool box button that stands for several tools, with one as its face and all of them in a menu.
 * Each bound tool has a checkable menu item, paired with it in d->bindings. Presses and menu
 * choices ask VNToolGroupManager to activate a tool, and the tool's Toggled signal brings the
 * result back to OnActivated, which sets face and check mark. d->current remembers the tool to
 * return to when a choice is refused.
 */
#include "VNButtonsContainer.h"

#include "OToolBoxWidget.h"
#include "VNActivateAction.h"
#include "VNToolGroupManager.h"
#include "private/VNButtonsContainerPrivate.h"

#include <QtWidgets/QActionGroup>
#include <QtWidgets/QMenu>

VNButtonsContainer::VNButtonsContainer(QWidget* parent)
    : OToolBoxButton(parent)
    , d(new VNButtonsContainerPrivate)
{
    d->menu = new QMenu;
    d->group = new QActionGroup(d->menu);
    d->group->setExclusive(true);
    setMenu(d->menu);
    // A choice in the menu puts that item on the face whether or not the tool can be activated;
    // OnAction takes it back on a refusal.
    connect(d->menu, &QMenu::triggered, this, &QToolButton::setDefaultAction);
    connect(this, &OToolBoxButton::LMousePressed, this, &VNButtonsContainer::OnTrigger);
    connect(this, &OToolBoxButton::RMousePressed, this, &VNButtonsContainer::OnTrigger);
}

VNButtonsContainer::~VNButtonsContainer()
{
    // setMenu does not take ownership, so the menu is deleted here, and the action group and items
    // go with it as its children.
    delete d->menu;
    delete d;
}

void VNButtonsContainer::BindAction(VNActivateAction* action, const QString& text, const QIcon& icon)
{
    // Binding the same tool twice would add a second item for it, so the repeat is ignored.
    if (!action || d->ItemOf(action))
        return;
    const bool first = d->bindings.empty();
    QAction* item = d->menu->addAction(icon, text);
    item->setCheckable(true);
    item->setIconVisibleInMenu(true);
    item->setChecked(action->IsChecked());
    d->group->addAction(item);
    // The first tool gives the button a face even if it is unchecked; a checked one bound later
    // takes over. Binding A unchecked, B checked and C unchecked leaves B.
    if (first || action->IsChecked())
    {
        setDefaultAction(item);
        setChecked(action->IsChecked());
        d->current = action;
    }
    connect(action, &VNActivateAction::Toggled, this, &VNButtonsContainer::OnActivated);
    connect(item, &QAction::triggered, this, &VNButtonsContainer::OnAction);
    d->bindings.emplace(item, action);
}

void VNButtonsContainer::RegisterButton(int position)
{
    // Without a panel there is nowhere to place the button.
    if (OToolBoxWidget* box = OToolBoxWidget::GetInstance())
        box->AddToolButton(this, position);
}

void VNButtonsContainer::OnTrigger(OToolBoxButton*)
{
    VNActivateAction* tool = d->ToolOf(defaultAction());
    if (!tool)
        return;
    if (!tool->IsChecked() && VNToolGroupManager::Activate(tool))
        d->current = tool;
    // The button follows the tool's real state, also after a refused activation.
    if (isChecked() != tool->IsChecked())
        setChecked(tool->IsChecked());
}

void VNButtonsContainer::OnAction()
{
    VNActivateAction* tool = d->ToolOf(qobject_cast<QAction*>(sender()));
    if (!tool || tool->IsChecked() || VNToolGroupManager::Activate(tool))
        return;
    // Refused: the face goes back to the tool that stays.
    if (tool == d->current || !d->current)
        return;
    // The tool that stays is not toggled by a refusal, so no signal would repair the face; item,
    // default action and check mark are reset by hand.
    if (QAction* item = d->ItemOf(d->current))
    {
        item->setChecked(d->current->IsChecked());
        setDefaultAction(item);
        setChecked(d->current->IsChecked());
    }
}

void VNButtonsContainer::OnActivated(bool checked)
{
    // Follows the tools also when the activation did not start at this button. sender() tells
    // which bound tool it was, and only a checked one becomes the face.
    setChecked(checked);
    if (!checked)
        return;
    auto* tool = qobject_cast<VNActivateAction*>(sender());
    QAction* item = d->ItemOf(tool);
    if (!item)
        return;
    d->current = tool;
    item->setChecked(true);
    setDefaultAction(item);
}
