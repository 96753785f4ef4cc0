/*
 * Gives static access to one shared instance, whose private object does the work on widgets and
 * their uids. Calls between InitInstance and ReleaseInstance are forwarded to that object; outside
 * that span they do nothing or return false, null or an empty string, and the content counts as
 * empty. The private object reports changes through a callback that emits ContentChanged.
 */
#include "VNToolBarManager.h"

#include "VNToolBarManager_p.h"

namespace
{
VNToolBarManager* s_toolBarManager = nullptr;
} // namespace

VNToolBarManager::VNToolBarManager()
    : d(new VNToolBarManagerPrivate(this, [this] { emit ContentChanged(); }))
{
}

VNToolBarManager::~VNToolBarManager()
{
    delete d;
}

void VNToolBarManager::InitInstance()
{
    if (!s_toolBarManager)
        s_toolBarManager = new VNToolBarManager;
}

VNToolBarManager* VNToolBarManager::GetInstance()
{
    return s_toolBarManager;
}

void VNToolBarManager::ReleaseInstance()
{
    delete s_toolBarManager;
    s_toolBarManager = nullptr;
}

bool VNToolBarManager::Add(QWidget* widget, const QString& uid)
{
    return s_toolBarManager && s_toolBarManager->d->Add(widget, uid);
}

void VNToolBarManager::Remove(QWidget* widget)
{
    if (s_toolBarManager)
        s_toolBarManager->d->Remove(widget);
}

void VNToolBarManager::Activate(QWidget* widget)
{
    if (s_toolBarManager)
        s_toolBarManager->d->Activate(widget);
}

QString VNToolBarManager::CurrentUID()
{
    return s_toolBarManager ? s_toolBarManager->d->CurrentUID() : QString();
}

QWidget* VNToolBarManager::GeneralContent()
{
    return s_toolBarManager ? s_toolBarManager->d->GeneralContent() : nullptr;
}

bool VNToolBarManager::IsGeneralContentEmpty()
{
    return !s_toolBarManager || s_toolBarManager->d->IsEmpty();
}

// The pointer is passed on without a cast to QWidget: by the time QObject::destroyed is emitted,
// the widget part of an object is already gone.
void VNToolBarManager::OnContentDestroyed(QObject* object)
{
    d->ContentDestroyed(object);
}
