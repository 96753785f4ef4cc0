// The image file format registry: registration of image file plug-ins, the
// format groups and dialog filters, and the readers and writers it hands out.

#include "VNImageFileManager.h"

#include "VNImageFileManager_p.h"
#include "VNImageFilePlugin.h"
#include "VNImageFileReader.h"
#include "VNImageFileWriter.h"

namespace
{
VNImageFileManager* s_imageFileManager = nullptr;

// Gives null for null and for an object of another class. An object already inside ~QObject()
// counts as a plain QObject, so a dying plug-in yields null as well.
template <class T>
T* MetaCast(QObject* object)
{
    return static_cast<T*>(T::staticMetaObject.cast(object));
}
} // namespace

VNImageFileManager::VNImageFileManager()
    : d(new VNImageFileManagerPrivate(this))
{
}

VNImageFileManager::~VNImageFileManager()
{
    delete d;
}

void VNImageFileManager::InitInstance()
{
    if (!s_imageFileManager)
        s_imageFileManager = new VNImageFileManager;
}

VNImageFileManager* VNImageFileManager::GetInstance()
{
    return s_imageFileManager;
}

void VNImageFileManager::ReleaseInstance()
{
    delete s_imageFileManager;
    s_imageFileManager = nullptr;
}

QString VNImageFileManager::GetFilterForRead()
{
    // Before InitInstance() and after ReleaseInstance() the filter is empty.
    return s_imageFileManager ? s_imageFileManager->d->Filter(s_imageFileManager->GetSupportedReadGroups(), s_imageFileManager->d->read) : QString();
}

QString VNImageFileManager::GetFilterForWrite()
{
    return s_imageFileManager ? s_imageFileManager->d->Filter(s_imageFileManager->GetSupportedWriteGroups(), s_imageFileManager->d->write) : QString();
}

// A plug-in known already is accepted without registering it again, which would also connect its
// destroyed() signal twice. Null is refused; the plug-in loader passes null when its cast fails.
bool VNImageFileManager::Register(VNImageFilePlugin* plugin)
{
    if (!plugin)
        return false;
    if (d->plugins.contains(plugin))
        return true;
    d->RegisterSide(plugin, d->read, plugin->GetReaderUIDs());
    d->RegisterSide(plugin, d->write, plugin->GetWriterUIDs());
    // Covers plug-ins that are deleted without Unregister().
    connect(plugin, &QObject::destroyed, this, &VNImageFileManager::OnPluginDestroyed);
    d->plugins.insert(plugin);
    return true;
}

bool VNImageFileManager::Unregister(VNImageFilePlugin* plugin)
{
    if (!d->plugins.contains(plugin))
        return false;
    d->UnregisterSide(plugin, d->read);
    d->UnregisterSide(plugin, d->write);
    disconnect(plugin, &QObject::destroyed, this, &VNImageFileManager::OnPluginDestroyed);
    d->plugins.remove(plugin);
    return true;
}

QStringList VNImageFileManager::GetSupportedReadFormats() const
{
    return d->read.groups.value(QLatin1String(VNImageFileManagerPrivate::AllFormatsUID));
}

QStringList VNImageFileManager::GetSupportedWriteFormats() const
{
    return d->write.groups.value(QLatin1String(VNImageFileManagerPrivate::AllFormatsUID));
}

// Does not take out the group of all formats, as GetSupportedWriteGroups() does.
QStringList VNImageFileManager::GetSupportedReadGroups() const
{
    return d->read.groups.keys();
}

QStringList VNImageFileManager::GetSupportedWriteGroups() const
{
    QStringList groups = d->write.groups.keys();
    groups.removeOne(QLatin1String(VNImageFileManagerPrivate::AllFormatsUID));
    return groups;
}

QString VNImageFileManager::GetGroupName(const QString& groupUID) const
{
    return d->groupNames.value(groupUID, tr("Unknown"));
}

QStringList VNImageFileManager::GetGroupReadFormats(const QString& groupUID) const
{
    return d->read.groups.value(groupUID);
}

QStringList VNImageFileManager::GetGroupWriteFormats(const QString& groupUID) const
{
    return d->write.groups.value(groupUID);
}

// The read side wins if both sides know the group; the two lists are not merged. A group in
// neither gives an empty list.
QStringList VNImageFileManager::GetGroupFormats(const QString& groupUID) const
{
    if (d->read.groups.contains(groupUID))
        return d->read.groups.value(groupUID);
    return d->write.groups.value(groupUID);
}

VNImageFilePlugin* VNImageFileManager::GetPluginForRead(const QString& suffix) const
{
    return VNImageFileManagerPrivate::PluginFor(d->read, suffix);
}

VNImageFilePlugin* VNImageFileManager::GetPluginForWrite(const QString& suffix) const
{
    return VNImageFileManagerPrivate::PluginFor(d->write, suffix);
}

// Null if no plug-in serves the suffix or the plug-in makes no reader. The plug-in gets the suffix
// in lower case, "PNG" as "png".
VNImageFileReader* VNImageFileManager::CreateReader(const QString& suffix)
{
    VNImageFilePlugin* plugin = GetPluginForRead(suffix);
    VNImageFileReader* reader = plugin ? plugin->CreateReader(suffix.toLower()) : nullptr;
    // Records which plug-in made the reader, so that ReleaseReader() can hand it back to the same
    // one, and names OnReaderDestroyed() as the handler for a reader that is deleted directly.
    if (reader)
        d->Record(d->createdReaders, reader, plugin, &VNImageFileManager::OnReaderDestroyed);
    return reader;
}

VNImageFileWriter* VNImageFileManager::CreateWriter(const QString& suffix)
{
    VNImageFilePlugin* plugin = GetPluginForWrite(suffix);
    VNImageFileWriter* writer = plugin ? plugin->CreateWriter(suffix.toLower()) : nullptr;
    if (writer)
        d->Record(d->createdWriters, writer, plugin, &VNImageFileManager::OnWriterDestroyed);
    return writer;
}

VNImageFileReader* VNImageFileManager::CreateReaderByUID(const QString& readerUID)
{
    // An unknown UID gives a null object, and MetaCast() passes the null on.
    VNImageFilePlugin* plugin = MetaCast<VNImageFilePlugin>(d->read.uids.value(readerUID));
    VNImageFileReader* reader = plugin ? plugin->CreateReaderByUID(readerUID) : nullptr;
    if (reader)
        d->Record(d->createdReaders, reader, plugin, &VNImageFileManager::OnReaderDestroyed);
    return reader;
}

VNImageFileWriter* VNImageFileManager::CreateWriterByUID(const QString& writerUID)
{
    VNImageFilePlugin* plugin = MetaCast<VNImageFilePlugin>(d->write.uids.value(writerUID));
    VNImageFileWriter* writer = plugin ? plugin->CreateWriterByUID(writerUID) : nullptr;
    if (writer)
        d->Record(d->createdWriters, writer, plugin, &VNImageFileManager::OnWriterDestroyed);
    return writer;
}

void VNImageFileManager::ReleaseReader(VNImageFileReader* reader)
{
    // Forget() gives the plug-in that made the reader. Null means the reader is not on record, so
    // one released before or not made here is left alone.
    QObject* plugin = d->Forget(d->createdReaders, reader);
    if (!plugin)
        return;
    // The reader leaves the pool while it is still whole, as the plug-in may delete it in the next
    // step. The destroyed handlers pass false instead.
    d->LeavePool(reader, true);
    if (VNImageFilePlugin* owner = MetaCast<VNImageFilePlugin>(plugin))
        owner->ReleaseReader(reader);
}

void VNImageFileManager::ReleaseWriter(VNImageFileWriter* writer)
{
    // For a writer not on record the plug-in is null, the cast stays null and nothing is released.
    QObject* plugin = d->Forget(d->createdWriters, writer);
    if (VNImageFilePlugin* owner = MetaCast<VNImageFilePlugin>(plugin))
        owner->ReleaseWriter(writer);
}

// Called from the plug-in's ~QObject(), when only its address is of use: no VNImageFilePlugin
// method may be called on it any more.
void VNImageFileManager::OnPluginDestroyed(QObject* plugin)
{
    if (!d->plugins.remove(plugin))
        return;
    d->UnregisterSide(plugin, d->write);
    d->UnregisterSide(plugin, d->read);
    // Its readers and writers die with it; only the records go.
    for (VNImageFileManagerPrivate::Created* created : {&d->createdWriters, &d->createdReaders})
    {
        // The objects are collected under the lock first, because Forget() changes the records;
        // the loop then runs with the lock released.
        QList<QObject*> made;
        {
            QMutexLocker lock(&created->lock);
            made = created->plugins.keys(plugin);
        }
        for (QObject* object : made)
        {
            d->Forget(*created, object);
            if (created == &d->createdReaders)
                d->LeavePool(object, false);
        }
    }
}

// The reader is past its own destructor here, so the pointer serves only as a key.
void VNImageFileManager::OnReaderDestroyed(QObject* reader)
{
    d->Forget(d->createdReaders, reader);
    d->LeavePool(reader, false);
}

void VNImageFileManager::OnWriterDestroyed(QObject* writer)
{
    d->Forget(d->createdWriters, writer);
}
