#pragma once
// The state of the image file format registry. Reading and writing are kept
// in two sides of the same shape: the groups of the side, the plug-ins by
// format (the one registered last first) and the reader or writer uids.

#include "VNImageFileManager.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QStringList>

class VNReadersPool;

class VNImageFileManagerPrivate
{
public:
    // The group that holds every format of a side.
    static const char* const AllFormatsUID;

    struct Side
    {
        // The capability bit of the side: 1 read, 2 write.
        int flag;
        QMap<QString, QStringList> groups;
        QMap<QString, QList<QObject*>> pluginsByFormat;
        QMap<QString, QObject*> uids;
    };

    // Readers or writers handed out, with the plug-in that made them.
    struct Created
    {
        QMap<QObject*, QObject*> plugins;
        // Records made and dropped from several threads at once.
        QMutex lock;
    };

    explicit VNImageFileManagerPrivate(VNImageFileManager* manager);
    ~VNImageFileManagerPrivate();

    void RegisterSide(VNImageFilePlugin* plugin, Side& side, const QStringList& uids);
    void UnregisterSide(QObject* plugin, Side& side);
    static VNImageFilePlugin* PluginFor(const Side& side, const QString& suffix);
    QString Filter(const QStringList& groups, const Side& side) const;

    // Records an object that a plug-in made and watches its destruction.
    void Record(Created& created, QObject* object, QObject* plugin, void (VNImageFileManager::*onDestroyed)(QObject*));
    // Drops the record; returns the plug-in that made the object, or null when
    // the registry did not hand it out.
    QObject* Forget(Created& created, QObject* object);
    // Takes a reader out of its pool, if it sits in one.
    void LeavePool(QObject* reader, bool canComeBack);
    void DestroyPools();

    VNImageFileManager* q;
    Side read{1, {}, {}, {}};
    Side write{2, {}, {}, {}};
    QMap<QString, QString> groupNames;
    QSet<QObject*> plugins;
    Created createdReaders;
    Created createdWriters;

    // Reader pools: one pool per reader kind, found by every format the kind
    // accepts. The maps are guarded by poolLock; it is never held while a pool
    // waits.
    QMap<QString, VNReadersPool*> poolsBySuffix;
    QList<VNReadersPool*> pools;
    QMap<QObject*, VNReadersPool*> pooledReaders;
    QMutex poolLock;

    VNImageFileManager::OpenCallback openCallback = nullptr;
    void* openContext = nullptr;
    VNImageFileManager::SaveCallback saveCallback = nullptr;
    void* saveContext = nullptr;

private:
    void RegisterGroup(VNImageFilePlugin* plugin, Side& side, const QString& groupUID);
    void RemoveFormatFromGroups(Side& side, const QString& format);
};
