/*
 * Holds an explicit and an implicit checked state, announces a change of either by its own signal,
 * and lets neither change while changes are not allowed.
 */
#include "VNActivateAction.h"

#include "VNActivateAction_p.h"

VNActivateAction::VNActivateAction(QObject* parent)
    : QObject(parent)
    , d(new VNActivateActionPrivate)
{
}

VNActivateAction::~VNActivateAction()
{
    delete d;
}

bool VNActivateAction::IsChecked() const
{
    return d->checked;
}

bool VNActivateAction::IsImplicitlyChecked() const
{
    return d->implicitlyChecked;
}

bool VNActivateAction::IsAllowChange()
{
    return d->allowChange;
}

void VNActivateAction::AllowChange(bool allow)
{
    d->allowChange = allow;
}

void VNActivateAction::SetChecked(bool checked)
{
    if (checked == d->checked || !IsAllowChange())
        return;
    // The implicit state follows the explicit one and is announced first. A slot of
    // ImplicitToggled therefore still reads the old IsChecked, while a slot of Toggled finds both
    // states new.
    if (checked != d->implicitlyChecked)
    {
        d->implicitlyChecked = checked;
        emit ImplicitToggled(checked);
    }
    d->checked = checked;
    emit Toggled(checked);
}

void VNActivateAction::Toggle()
{
    SetChecked(!d->checked);
}

void VNActivateAction::SetImplicitChecked(bool checked)
{
    if (checked == d->implicitlyChecked || !IsAllowChange())
        return;
    d->implicitlyChecked = checked;
    emit ImplicitToggled(checked);
}

void VNActivateAction::ImplicitToggle()
{
    SetImplicitChecked(!d->implicitlyChecked);
}
