/*
 * Maintains the tables that lead from uids, formats and groups to plug-ins, and tracks the objects
 * those plug-ins created and the pools their readers sit in. RegisterSide enters a plug-in into
 * one Side, keeping what matches that side's flag, and UnregisterSide takes it out again; both
 * emit the manager's signals when groups change. PluginFor and Filter answer from the same tables.
 * Created objects and pools have locks of their own, while the Side tables are used here without
 * one.
 */
#include "VNImageFileManager_p.h"

#include "KLLog.h"
#include "VNImageFilePlugin.h"
#include "VNReadersPool.h"

#include <QtCore/QMutexLocker>

#include <algorithm>

namespace
{
const char* const ImageFileManagerLogPath = "src\\private\\VNImageFileManager_p";

bool HasFlag(VNImageFilePlugin* plugin, const QString& format, int flag)
{
    return (plugin->GetFormatCapabilities(format) & flag) != 0;
}
} // namespace

// Key of the group that RegisterSide fills with every format it accepts. Its name is entered in
// the constructor, so no plug-in's name replaces it.
const char* const VNImageFileManagerPrivate::AllFormatsUID = "{00000000-0000-0000-0000-000000000001}";

VNImageFileManagerPrivate::VNImageFileManagerPrivate(VNImageFileManager* manager)
    : q(manager)
{
    groupNames.insert(QLatin1String(AllFormatsUID), VNImageFileManager::tr("All"));
}

VNImageFileManagerPrivate::~VNImageFileManagerPrivate()
{
    // Pools left at release go without handing their readers back.
    qDeleteAll(pools);
}

void VNImageFileManagerPrivate::RegisterSide(VNImageFilePlugin* plugin, Side& side, const QStringList& uids)
{
    for (const QString& uid : uids)
    {
        // The first plug-in keeps a uid. A duplicate is logged and skipped, but the later
        // plug-in's formats and groups are still registered.
        if (side.uids.contains(uid))
            KL_LOG_ERROR(ImageFileManagerLogPath, QStringLiteral("%1 uid is not unique.").arg(uid));
        else
            side.uids.insert(uid, plugin);
    }

    const QString allUID = QLatin1String(AllFormatsUID);
    QStringList all = side.groups.value(allUID);
    bool allChanged = false;
    for (const QString& format : plugin->GetReadFormats())
    {
        if (!HasFlag(plugin, format, side.flag))
            continue;
        // The newest plug-in goes first, and PluginFor takes the first, so a later plug-in
        // overrides an earlier one for the same format until it is unregistered.
        side.pluginsByFormat[format].prepend(plugin);
        if (!all.contains(format))
        {
            all << format;
            allChanged = true;
        }
    }
    // The collected list is sorted and stored once, so a plug-in that brings several new formats
    // causes one signal for this group.
    if (allChanged)
    {
        std::sort(all.begin(), all.end());
        side.groups.insert(allUID, all);
        emit q->SupportedGroupChanged(allUID);
    }

    for (const QString& groupUID : plugin->GetGroups())
        RegisterGroup(plugin, side, groupUID);
}

void VNImageFileManagerPrivate::RegisterGroup(VNImageFilePlugin* plugin, Side& side, const QString& groupUID)
{
    QStringList formats;
    for (const QString& format : plugin->GetGroupFormats(groupUID))
    {
        if (HasFlag(plugin, format, side.flag) && !formats.contains(format))
            formats << format;
    }
    // A group with no format for this side is not entered, and its name is not asked for.
    if (formats.isEmpty())
        return;

    const auto stored = side.groups.find(groupUID);
    if (stored != side.groups.end())
    {
        // Formats are merged into a known group: png, jpg joined by jpg, gif becomes png, jpg,
        // gif. The signal is sent only if something was added.
        bool appended = false;
        for (const QString& format : formats)
        {
            if (!stored->contains(format))
            {
                *stored << format;
                appended = true;
            }
        }
        if (appended)
            emit q->SupportedGroupChanged(groupUID);
        return;
    }

    // A name, once entered, is never replaced.
    if (!groupNames.contains(groupUID))
    {
        groupNames.insert(groupUID, plugin->GetGroupName(groupUID));
        emit q->SupportedGroupsChanged();
    }
    side.groups.insert(groupUID, formats);
    emit q->SupportedGroupChanged(groupUID);
}

// The plug-in is only compared by address, never called, so a plain QObject pointer is enough.
void VNImageFileManagerPrivate::UnregisterSide(QObject* plugin, Side& side)
{
    for (auto uid = side.uids.begin(); uid != side.uids.end();)
        uid = uid.value() == plugin ? side.uids.erase(uid) : std::next(uid);

    for (auto entry = side.pluginsByFormat.begin(); entry != side.pluginsByFormat.end(); ++entry)
    {
        const bool served = !entry->isEmpty() && entry->first() == plugin;
        // A format leaves the groups only with its last plug-in. Its empty list stays in the map,
        // which is why PluginFor tests for an empty list.
        if (entry->removeOne(plugin) && served && entry->isEmpty())
            RemoveFormatFromGroups(side, entry.key());
    }
}

void VNImageFileManagerPrivate::RemoveFormatFromGroups(Side& side, const QString& format)
{
    for (auto group = side.groups.begin(); group != side.groups.end(); ++group)
    {
        if (!group->removeOne(format))
            continue;
        // An emptied group keeps its entry, so a plug-in registered later is merged into it. The
        // group of all formats does not count as a lost group when it runs empty.
        if (group->isEmpty() && group.key() != QLatin1String(AllFormatsUID))
            emit q->SupportedGroupsChanged();
        emit q->SupportedGroupChanged(group.key());
    }
}

// Suffixes are lowered before the lookup, so PNG finds png, and formats must be registered in
// lower case to be found.
VNImageFilePlugin* VNImageFileManagerPrivate::PluginFor(const Side& side, const QString& suffix)
{
    const QList<QObject*> candidates = side.pluginsByFormat.value(suffix.toLower());
    if (candidates.isEmpty())
        return nullptr;
    return static_cast<VNImageFilePlugin*>(VNImageFilePlugin::staticMetaObject.cast(candidates.first()));
}

// Builds a name filter in the form Qt file dialogs take: a group named Web with png and jpg gives
// "Web (*.png *.jpg)" when the bracket is not translated, and several groups are joined by ";;".
QString VNImageFileManagerPrivate::Filter(const QStringList& groups, const Side& side) const
{
    QStringList entries;
    for (const QString& groupUID : groups)
    {
        QStringList patterns;
        for (const QString& format : side.groups.value(groupUID))
            patterns << QStringLiteral("*.%1").arg(format);
        entries << q->GetGroupName(groupUID) + VNImageFileManager::tr(" (") + patterns.join(QLatin1Char(' '))
                + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

void VNImageFileManagerPrivate::Record(Created& created, QObject* object, QObject* plugin,
                                       void (VNImageFileManager::*onDestroyed)(QObject*))
{
    // The connection and the entry are made under the lock that Forget takes, so Forget finds both
    // or neither.
    QMutexLocker lock(&created.lock);
    QObject::connect(object, &QObject::destroyed, q, onDestroyed);
    created.plugins.insert(object, plugin);
}

QObject* VNImageFileManagerPrivate::Forget(Created& created, QObject* object)
{
    QMutexLocker lock(&created.lock);
    const auto entry = created.plugins.find(object);
    // An object that is unknown or already forgotten gives null, so of two calls for one object
    // only the first gets the plug-in.
    if (entry == created.plugins.end())
        return nullptr;
    QObject* plugin = entry.value();
    created.plugins.erase(entry);
    // A null slot drops every connection from this object's destroyed signal to the manager,
    // whichever handler Record was given.
    QObject::disconnect(object, &QObject::destroyed, q, nullptr);
    return plugin;
}

void VNImageFileManagerPrivate::LeavePool(QObject* reader, bool canComeBack)
{
    VNReadersPool* pool = nullptr;
    {
        // The lock covers only the lookup: held during pool->Remove, it would block
        // ReleaseAcquiredReader, which takes it to return a reader.
        QMutexLocker lock(&poolLock);
        pool = pooledReaders.value(reader);
    }
    if (!pool)
        return;
    // The entry stays while the pool waits, so that the borrower can still
    // give the reader back.
    pool->Remove(reader, canComeBack);
    QMutexLocker lock(&poolLock);
    pooledReaders.remove(reader);
}

void VNImageFileManagerPrivate::DestroyPools()
{
    // The pools and all pointers to them go under one lock, so no lookup can find a deleted pool.
    // Clearing the list also keeps the destructor from deleting the pools a second time.
    QMutexLocker lock(&poolLock);
    qDeleteAll(pools);
    pools.clear();
    poolsBySuffix.clear();
    pooledReaders.clear();
}
