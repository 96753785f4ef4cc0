/*
 * Keeps a list of recent paths, newest first and without duplicates, behind static methods that
 * share one instance. InitInstance must run first: until then, and after ReleaseInstance, changes
 * are ignored and queries give an empty list or 0. The list is loaded on construction and saved
 * after each change made by Add and again on release.
 */
#include "VNRecentManager.h"

#include "VNRecentManager_p.h"

namespace
{
VNRecentManager* s_recentManager = nullptr;
} // namespace

VNRecentManager::VNRecentManager()
    : d(new VNRecentManagerPrivate)
{
    d->Load();
}

VNRecentManager::~VNRecentManager()
{
    delete d;
}

void VNRecentManager::InitInstance()
{
    if (!s_recentManager)
        s_recentManager = new VNRecentManager;
}

VNRecentManager* VNRecentManager::GetInstance()
{
    return s_recentManager;
}

void VNRecentManager::ReleaseInstance()
{
    if (!s_recentManager)
        return;
    // The destructor does not save, so this must come before the delete; it also stores a limit
    // changed since the last Add.
    s_recentManager->d->Save();
    delete s_recentManager;
    s_recentManager = nullptr;
}

void VNRecentManager::Add(const QString& path)
{
    if (!s_recentManager)
        return;
    VNRecentManagerPrivate* d = s_recentManager->d;
    if (d->limit == 0)
        return;
    const int place = d->list.indexOf(path);
    if (place == 0)
        return;
    // A known path moves to the front and the size stays; a new one pushes out the oldest when the
    // list is full. With limit 3 and a, b, c, adding c gives c, a, b, while adding d gives d, a,
    // b.
    if (place > 0)
        d->list.removeAt(place);
    else if (d->list.size() >= d->limit)
        d->list.removeLast();
    d->list.prepend(path);
    emit s_recentManager->RecentChanged();
    d->Save();
}

QStringList VNRecentManager::GetRecent()
{
    return s_recentManager ? s_recentManager->d->list : QStringList();
}

int VNRecentManager::GetRecentLimit()
{
    return s_recentManager ? s_recentManager->d->limit : 0;
}

void VNRecentManager::SetRecentListLimit(int limit)
{
    if (!s_recentManager)
        return;
    VNRecentManagerPrivate* d = s_recentManager->d;
    if (limit < 0 || limit == d->limit)
        return;
    if (limit < d->limit)
    {
        d->list = d->list.mid(0, limit);
        emit s_recentManager->RecentChanged();
    }
    d->limit = limit;
}
