/*
 * Offers one shared instance through static methods and leaves the handling of widgets, uids and
 * the general content to its private object. InitInstance creates the instance once and
 * ReleaseInstance deletes it; without it, Add fails, Remove and Activate do nothing, and queries
 * answer as for empty content. Changes come back from the private object through a callback that
 * emits ContentChanged.
 */
#include "VNToolWidgetManager.h"

#include "VNToolWidgetManager_p.h"

namespace
{
VNToolWidgetManager* s_toolWidgetManager = nullptr;
} // namespace

// The callback captures this manager, which creates the private object here and deletes it in the
// destructor.
VNToolWidgetManager::VNToolWidgetManager()
    : d(new VNToolWidgetManagerPrivate(this, [this] { emit ContentChanged(); }))
{
}

VNToolWidgetManager::~VNToolWidgetManager()
{
    delete d;
}

void VNToolWidgetManager::InitInstance()
{
    if (!s_toolWidgetManager)
        s_toolWidgetManager = new VNToolWidgetManager;
}

VNToolWidgetManager* VNToolWidgetManager::GetInstance()
{
    return s_toolWidgetManager;
}

void VNToolWidgetManager::ReleaseInstance()
{
    delete s_toolWidgetManager;
    s_toolWidgetManager = nullptr;
}

bool VNToolWidgetManager::Add(QWidget* widget, const QString& uid)
{
    return s_toolWidgetManager && s_toolWidgetManager->d->Add(widget, uid);
}

void VNToolWidgetManager::Remove(QWidget* widget)
{
    if (s_toolWidgetManager)
        s_toolWidgetManager->d->Remove(widget);
}

void VNToolWidgetManager::Activate(QWidget* widget)
{
    if (s_toolWidgetManager)
        s_toolWidgetManager->d->Activate(widget);
}

QString VNToolWidgetManager::CurrentUID()
{
    return s_toolWidgetManager ? s_toolWidgetManager->d->CurrentUID() : QString();
}

QWidget* VNToolWidgetManager::GeneralContent()
{
    return s_toolWidgetManager ? s_toolWidgetManager->d->GeneralContent() : nullptr;
}

bool VNToolWidgetManager::IsGeneralContentEmpty()
{
    return !s_toolWidgetManager || s_toolWidgetManager->d->IsEmpty();
}

// Only the address is handed on; a cast to QWidget would fail for an object that is already in its
// QObject destructor.
void VNToolWidgetManager::OnContentDestroyed(QObject* object)
{
    d->ContentDestroyed(object);
}
