/*
 * Coordinates a group of actions through two pointers: the explicit action, last switched on by
 * its Toggled signal, and the implicit one, which may stand in for it for a while. Add connects an
 * action's signals to the slots here, and those slots move the pointers as actions are toggled,
 * whether by Activate or from outside. When the implicit action goes off or leaves, the explicit
 * one becomes implicit again. InitInstance must come before Add, since without an instance Add
 * does nothing.
 */
#include "VNToolGroupManager.h"

#include "VNActivateAction.h"
#include "VNToolGroupManager_p.h"

namespace
{
VNToolGroupManager* s_toolGroupManager = nullptr;
} // namespace

void VNToolGroupManagerPrivate::Connect(VNActivateAction* action)
{
    QObject::connect(action, &VNActivateAction::Toggled, q, &VNToolGroupManager::OnToggled);
    QObject::connect(action, &VNActivateAction::ImplicitToggled, q, &VNToolGroupManager::OnImplicitToggled);
    QObject::connect(action, &QObject::destroyed, q, &VNToolGroupManager::OnDestroyed);
}

void VNToolGroupManagerPrivate::Disconnect(VNActivateAction* action)
{
    QObject::disconnect(action, &VNActivateAction::Toggled, q, &VNToolGroupManager::OnToggled);
    QObject::disconnect(action, &VNActivateAction::ImplicitToggled, q, &VNToolGroupManager::OnImplicitToggled);
    QObject::disconnect(action, &QObject::destroyed, q, &VNToolGroupManager::OnDestroyed);
}

// Changes the implicit state without reaching OnImplicitToggled; other receivers still get the
// signal. Otherwise, when OnToggled switches off the old implicit action, that slot would run in
// the middle of the change and move implicitAction itself. The caller must therefore update
// implicitAction.
void VNToolGroupManagerPrivate::QuietlySetImplicit(VNActivateAction* action, bool checked)
{
    QObject::disconnect(action, &VNActivateAction::ImplicitToggled, q, &VNToolGroupManager::OnImplicitToggled);
    action->SetImplicitChecked(checked);
    QObject::connect(action, &VNActivateAction::ImplicitToggled, q, &VNToolGroupManager::OnImplicitToggled);
}

// Also runs for an action under destruction, so member is only compared and used as a key, never
// cast or called. The only action called is the explicit one, and only when it is not the one
// leaving.
void VNToolGroupManagerPrivate::Leave(QObject* member)
{
    if (!members.contains(member))
        return;
    if (member == implicitAction)
    {
        implicitAction = nullptr;
        if (explicitAction && explicitAction != member)
        {
            QuietlySetImplicit(explicitAction, true);
            implicitAction = explicitAction;
        }
    }
    if (member == explicitAction)
        explicitAction = nullptr;
    members.remove(member);
}

VNToolGroupManager::VNToolGroupManager()
    : d(new VNToolGroupManagerPrivate(this))
{
}

VNToolGroupManager::~VNToolGroupManager()
{
    delete d;
}

void VNToolGroupManager::InitInstance()
{
    if (!s_toolGroupManager)
        s_toolGroupManager = new VNToolGroupManager;
}

VNToolGroupManager* VNToolGroupManager::GetInstance()
{
    return s_toolGroupManager;
}

void VNToolGroupManager::ReleaseInstance()
{
    delete s_toolGroupManager;
    s_toolGroupManager = nullptr;
}

void VNToolGroupManager::Add(VNActivateAction* action)
{
    if (!s_toolGroupManager || !action)
        return;
    VNToolGroupManagerPrivate* d = s_toolGroupManager->d;
    if (d->members.contains(action))
        return;
    // A checked action is switched off before it is connected, so its signals do not reach the
    // slots here and both pointers stay as they are. One that is checked and refuses the change is
    // not added.
    if (action->IsChecked())
    {
        if (!action->IsAllowChange())
            return;
        action->SetChecked(false);
    }
    d->Connect(action);
    d->members.insert(action);
}

void VNToolGroupManager::Remove(VNActivateAction* action)
{
    if (!s_toolGroupManager || !s_toolGroupManager->d->members.contains(action))
        return;
    s_toolGroupManager->d->Disconnect(action);
    s_toolGroupManager->d->Leave(action);
}

// Clears the way for the action by switching off what stands before it, and returns false as soon
// as one of those refuses. If A is explicit and B implicit, Activate(A) switches B off,
// OnImplicitToggled hands the implicit role back to A, and the call ends with true without
// toggling A.
bool VNToolGroupManager::Activate(VNActivateAction* action)
{
    if (!s_toolGroupManager || !action)
        return false;
    VNToolGroupManagerPrivate* d = s_toolGroupManager->d;
    // Reread the group after every change: a tool that checks another action
    // while it is switched off is switched off in turn.
    for (;;)
    {
        VNActivateAction* chosen = d->explicitAction;
        VNActivateAction* active = d->implicitAction;
        if (active)
        {
            if (active != chosen)
            {
                if (!active->IsAllowChange())
                    return false;
                active->SetImplicitChecked(false);
            }
            if (!chosen)
                return true;
        }
        else if (!chosen)
        {
            // Neither pointer is set, so nothing is left to switch off; OnToggled records the
            // action as both explicit and implicit if it is a member.
            action->SetChecked(true);
            return true;
        }
        if (chosen == action)
            return true;
        if (!chosen->IsAllowChange())
            return false;
        chosen->SetChecked(false);
    }
}

VNActivateAction* VNToolGroupManager::GetExplicitAction()
{
    return s_toolGroupManager ? s_toolGroupManager->d->explicitAction : nullptr;
}

VNActivateAction* VNToolGroupManager::GetImplicitAction()
{
    return s_toolGroupManager ? s_toolGroupManager->d->implicitAction : nullptr;
}

void VNToolGroupManager::OnToggled(bool checked)
{
    auto* action = qobject_cast<VNActivateAction*>(sender());
    if (!action)
        return;
    if (!checked)
    {
        // An action that goes off after another has become explicit must not clear the newer one's
        // place.
        if (action == d->explicitAction)
            d->explicitAction = nullptr;
        return;
    }
    d->explicitAction = action;
    // If A is explicit and B implicit when C is checked, B loses its implicit state and C takes
    // both places. A is not unchecked here; Activate does that beforehand.
    if (d->implicitAction && d->implicitAction != action)
        d->QuietlySetImplicit(d->implicitAction, false);
    d->implicitAction = action;
}

void VNToolGroupManager::OnImplicitToggled(bool checked)
{
    auto* action = qobject_cast<VNActivateAction*>(sender());
    if (!action)
        return;
    if (checked)
    {
        if (action == d->implicitAction)
            return;
        if (d->implicitAction)
            d->QuietlySetImplicit(d->implicitAction, false);
        // explicitAction is left alone, so that it can take the implicit role back when this
        // action goes off.
        d->implicitAction = action;
        return;
    }
    if (action != d->implicitAction)
        return;
    d->implicitAction = nullptr;
    if (d->explicitAction && d->explicitAction != action)
    {
        d->QuietlySetImplicit(d->explicitAction, true);
        d->implicitAction = d->explicitAction;
    }
}

void VNToolGroupManager::OnDestroyed(QObject* object)
{
    d->Leave(object);
}
