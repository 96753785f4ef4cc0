// The reader pools of the image file format registry, and the one open and
// one save callback through which every request to open or save passes.

#include "VNImageFileManager.h"

#include "VNImageFileManager_p.h"
#include "VNImageFileReader.h"
#include "VNReadersPool.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

// Builds one pool per read format, with up to as many readers as QThread::idealThreadCount
// reports. The lock is held only for the table accesses, not while CreateReader runs.
void VNImageFileManager::InitReadersPool()
{
    VNImageFileManager* manager = GetInstance();
    if (!manager)
        return;
    VNImageFileManagerPrivate* d = manager->d;
    const int size = QThread::idealThreadCount();
    for (const QString& format : manager->GetSupportedReadFormats())
    {
        {
            QMutexLocker lock(&d->poolLock);
            // A pool serves every extension its readers name: if the reader made for jpg also
            // names jpeg, jpeg is skipped here when its turn comes.
            if (d->poolsBySuffix.contains(format))
                continue;
        }
        auto* pool = new VNReadersPool;
        VNImageFileReader* last = nullptr;
        for (int i = 0; i < size; ++i)
        {
            // A plug-in that makes no reader leaves no null reader in the pool.
            VNImageFileReader* reader = manager->CreateReader(format);
            if (!reader)
                continue;
            pool->Push(reader);
            QMutexLocker lock(&d->poolLock);
            d->pooledReaders.insert(reader, pool);
            last = reader;
        }
        if (!last)
        {
            // A pool without readers has entered none of the tables yet, so deleting it leaves no
            // dangling pointer behind.
            delete pool;
            continue;
        }
        const QStringList extensions = last->GetExtensions();
        QMutexLocker lock(&d->poolLock);
        for (const QString& extension : extensions)
            d->poolsBySuffix.insert(extension, pool);
        d->pools << pool;
    }
}

void VNImageFileManager::ReleaseReadersPool()
{
    VNImageFileManager* manager = GetInstance();
    if (!manager)
        return;
    VNImageFileManagerPrivate* d = manager->d;
    QList<VNReadersPool*> pools;
    {
        // The loop below works on a copy so that the lock is free while it waits:
        // ReleaseAcquiredReader needs the lock to find the pool when a borrower returns a reader.
        QMutexLocker lock(&d->poolLock);
        pools = d->pools;
    }
    for (VNReadersPool* pool : pools)
    {
        // Each reader is handed back once it is free; readers that left the
        // pool (destroyed with their plug-in) are not waited for.
        while (QObject* reader = pool->WaitForFreeReader())
            manager->ReleaseReader(static_cast<VNImageFileReader*>(reader));
    }
    d->DestroyPools();
}

// The suffix is looked up in lower case, so PNG finds the pool entered for png; the result is null
// when there is none.
VNImageFileReader* VNImageFileManager::AcquireReader(const QString& suffix)
{
    VNReadersPool* pool = nullptr;
    {
        QMutexLocker lock(&d->poolLock);
        pool = d->poolsBySuffix.value(suffix.toLower());
    }
    if (!pool)
        return nullptr;
    // Acquire runs after the lock is let go, so it holds up no other lookup. The meta-object cast
    // turns an object of another class into null.
    return static_cast<VNImageFileReader*>(VNImageFileReader::staticMetaObject.cast(pool->Acquire()));
}

// The reader's own entry names its pool, so the caller needs no suffix; a reader without an entry
// is ignored.
void VNImageFileManager::ReleaseAcquiredReader(VNImageFileReader* reader)
{
    VNReadersPool* pool = nullptr;
    {
        QMutexLocker lock(&d->poolLock);
        pool = d->pooledReaders.value(reader);
    }
    if (pool)
        pool->Release(reader);
}

// One callback is kept: a later call replaces both it and its context.
void VNImageFileManager::Register(OpenCallback callback, void* context)
{
    d->openCallback = callback;
    d->openContext = context;
}

void VNImageFileManager::Register(SaveCallback callback, void* context)
{
    d->saveCallback = callback;
    d->saveContext = context;
}

void VNImageFileManager::Open(const QStringList& paths)
{
    bool goOn = true;
    // The callback can end the run through goOn: if it clears the flag at the second of three
    // paths, the third is not offered. Its return value is not used here.
    for (int i = 0; i < paths.size() && goOn; ++i)
    {
        if (d->openCallback)
            d->openCallback(paths.at(i), &goOn, d->openContext);
        else
            goOn = false;
    }
}

bool VNImageFileManager::Open(const QString& path, bool* goOn)
{
    if (d->openCallback)
        return d->openCallback(path, goOn, d->openContext);
    // With no callback, a caller that loops over paths is told to stop; goOn may be null on this
    // branch.
    if (goOn)
        *goOn = false;
    return false;
}

bool VNImageFileManager::Save(KLDocumentInterface* document)
{
    return d->saveCallback ? d->saveCallback(document, d->saveContext) : false;
}
