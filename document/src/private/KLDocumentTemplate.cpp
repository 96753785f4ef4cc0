/*
 * Builds, copies and tears down the layer store, and finds records and locks by layer index. Every
 * entry goes in through InsertLayer, which gives it an id from the store's own registry, so a
 * copied store shares no record or lock with its source. The list methods rely on the caller's
 * list lock, while LayerLocks and ChannelLocks take a list lock themselves, just long enough to
 * pick the lock objects.
 */
#include "KLDocumentTemplate.h"

#include "KLStyle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

namespace
{
std::unique_ptr<KLStyleProxy> MakeStyleProxy()
{
    return std::make_unique<KLStyleProxy>(nullptr, nullptr);
}
} // namespace

KLDocumentTemplate::KLDocumentTemplate()
{
    composite.styleProxy = MakeStyleProxy();
    composite.styleProxy->SetStyleName(QCoreApplication::translate("KLDocumentRGBA32i", "Normal"));
    composite.styleProxy->AttachImage(&composite.composite);

    auto cache = std::make_unique<RasterLayerData>();
    cache->name = QStringLiteral("cache layer");
    // InsertLayer expects the list write lock, even here where no other thread knows the store
    // yet.
    QWriteLocker locker(&listLock);
    InsertLayer(KLDocumentInterface::RasterLayer, std::move(cache), 0);
}

// Makes no cache layer of its own: the source's entry 0 is copied like the others and lands at
// index 0 of the empty list.
KLDocumentTemplate::KLDocumentTemplate(const KLDocumentTemplate& source)
{
    {
        QReadLocker sharedLocker(source.composite.sharedLock.data());
        width = source.width;
        height = source.height;
        composite.styledComposite = source.composite.styledComposite;
        composite.styleEnabled = source.composite.styleEnabled;
    }
    {
        KLCompositeImage& sourceComposite = const_cast<KLCompositeImage&>(source.composite.composite);
        KLSharedImageLockerForRead<Image> compositeLocker(&sourceComposite);
        // The cast assigns the image part only; each composite keeps its own lock.
        static_cast<Image&>(composite.composite) = sourceComposite;
    }
    composite.styleProxy = MakeStyleProxy();
    composite.styleProxy->AttachImage(&composite.composite);
    if (const KLStyleProxy* sourceProxy = source.composite.styleProxy.get())
    {
        KLStyle carrier(QString(), QString(), nullptr, nullptr);
        // The style settings travel through a temporary style; the name and id are then set on the
        // new proxy separately.
        sourceProxy->SaveToStyle(carrier);
        composite.styleProxy->LoadFromStyle(&carrier);
        composite.styleProxy->SetStyleName(sourceProxy->GetStyleName());
        composite.styleProxy->SetStyleUID(sourceProxy->GetStyleUID());
    }

    QReadLocker sourceList(&source.listLock);
    QWriteLocker list(&listLock);
    for (const LayerEntry& entry : source.layers)
    {
        std::unique_ptr<LayerDataBase> copy;
        {
            // The layer's own lock: an adjustment record's copy takes its
            // mask and plane locks itself.
            QReadLocker layer(entry.record->lock.data());
            copy = CopyForNewLayer(entry);
        }
        // Inserting at Count() appends, so the layers keep their order. The source layer's lock
        // has already been released.
        InsertLayer(entry.type, std::move(copy), Count());
    }
}

KLDocumentTemplate::~KLDocumentTemplate()
{
    {
        QWriteLocker locker(&listLock);
        layers.clear();
    }
    {
        QWriteLocker locker(&channelLock);
        channels.clear();
    }
    QWriteLocker locker(composite.sharedLock.data());
    // The proxy lets go of the composite while that image still exists. The locker ends with this
    // body, before the members, the lock among them, are destroyed.
    composite.styleProxy->DetachImage();
    composite.styleProxy.reset();
}

LayerDataBase* KLDocumentTemplate::Record(uint index) const
{
    return IsValid(index) ? layers[index].record.get() : nullptr;
}

PixelLayerData* KLDocumentTemplate::PixelRecord(uint index) const
{
    // Adjustment records do not derive from PixelLayerData, so the cast below is valid only once
    // they are ruled out.
    if (!IsValid(index) || layers[index].type == KLDocumentInterface::AdjustmentLayer)
        return nullptr;
    return static_cast<PixelLayerData*>(layers[index].record.get());
}

// Any id the record brought along from a copy is replaced. With three entries, index 1 moves the
// old 1 and 2 up, while index 3 or 7 appends. Records are held by pointer, so their addresses
// survive the shift; references to entries do not.
void KLDocumentTemplate::InsertLayer(LayerType type, std::unique_ptr<LayerDataBase> record, uint index)
{
    ids.Lock();
    record->uid = ids.CreateAndRegisterID();
    LayerEntry entry{type, std::move(record)};
    if (index < Count())
        layers.insert(layers.begin() + index, std::move(entry));
    else
        layers.push_back(std::move(entry));
    ids.Unlock();
}

void KLDocumentTemplate::RemoveLayer(uint index)
{
    ids.Lock();
    // The id is read from the record, so it has to be unregistered before the erase. The index is
    // not checked. Erasing runs the record's destructor, which takes that layer's write lock: a
    // caller still holding the lock would block itself.
    ids.UnregisterID(layers[index].record->uid);
    layers.erase(layers.begin() + index);
    ids.Unlock();
}

int KLDocumentTemplate::FindLayer(const QString& uid) const
{
    // The counter is signed so that it can pass 0 and end the loop. Each layer's lock is taken for
    // reading, so the caller must not hold one of them for writing.
    for (int index = int(Count()) - 1; index >= 0; --index)
    {
        const LayerDataBase* record = layers[size_t(index)].record.get();
        QReadLocker locker(record->lock.data());
        if (record->uid == uid)
            return index;
    }
    return -1;
}

KLDocumentLockSet KLDocumentTemplate::LayerLocks(uint index) const
{
    QReadLocker locker(&listLock);
    if (!IsValid(index))
        return KLDocumentLockSet();
    // Index 0 stands for the composite, so its image lock is returned and not the lock of the
    // cache layer's record.
    if (index == 0)
    {
        // The composite lives as long as the store; the pointer does not own it.
        QReadWriteLock* lock = const_cast<KLCompositeImage&>(composite.composite).GetLock();
        return KLDocumentLockSet(KLLockPointer(lock, [](QReadWriteLock*) {}));
    }
    // The set shares ownership of the locks, so they outlive a layer that is removed after the
    // list lock is released.
    return layers[index].record->Locks();
}

KLDocumentLockSet KLDocumentTemplate::ChannelLocks(uint channelIndex) const
{
    QReadLocker locker(&channelLock);
    if (channelIndex >= channels.size())
        return KLDocumentLockSet();
    return KLDocumentLockSet(channels[channelIndex]->lock);
}

// Text and adjustment copies still carry the source's id until InsertLayer replaces it; a raster
// copy starts without one.
std::unique_ptr<LayerDataBase> KLDocumentTemplate::CopyForNewLayer(const LayerEntry& entry)
{
    switch (entry.type)
    {
    case KLDocumentInterface::TextLayer:
        return std::make_unique<TextLayerData>(static_cast<const TextLayerData&>(*entry.record));
    case KLDocumentInterface::AdjustmentLayer:
        return std::make_unique<AdjustmentLayerData>(static_cast<const AdjustmentLayerData&>(*entry.record), true);
    case KLDocumentInterface::RasterLayer:
    default:
        return RasterLayerData::CopyPicture(static_cast<const RasterLayerData&>(*entry.record));
    }
}
