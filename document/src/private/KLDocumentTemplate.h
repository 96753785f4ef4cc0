#pragma once
// The layer store behind the document: the layer list (index 0 the composite's
// "cache layer" entry), the channel list, the canvas size, the composite with
// the document style, the registry of layer ids and the locks over all of it.
//
// Lock order: list lock, then the ids mutex or one layer's lock, then an
// adjustment layer's mask or plane lock; the composite lock last. The channel
// list lock, the channel locks and the shared lock stand apart.

#include "KLIDContainer.h"
#include "KLLayerRecords.h"
#include "KLSharedImage.h"
#include "KLStyleProxy.h"

#include <QtCore/QReadWriteLock>

#include <memory>
#include <vector>

// The composite image with its lock; the lock can be handed to lock holders.
class KLCompositeImage : public KLSharedImage<KLDocumentInterface::Image>
{
public:
    QReadWriteLock* GetLock() { return &m_lock; }
};

struct LayerEntry
{
    KLDocumentInterface::LayerType type = KLDocumentInterface::RasterLayer;
    std::unique_ptr<LayerDataBase> record;
};

struct CompositeData
{
    KLCompositeImage composite;
    KLDocumentInterface::Image styledComposite;
    std::unique_ptr<KLStyleProxy> styleProxy;
    bool styleEnabled = true;
    // Guards the style proxy pointer, the style flag, the styled composite and
    // the canvas size.
    KLLockPointer sharedLock = MakeRecordLock();
};

class KLDocumentTemplate
{
public:
    using Image = KLDocumentInterface::Image;
    using LayerType = KLDocumentInterface::LayerType;

    // An empty store holding only the cache layer.
    KLDocumentTemplate();
    // A copy of the source's layers (with new ids), composite and style; the
    // channels are left to the document.
    explicit KLDocumentTemplate(const KLDocumentTemplate& source);
    KLDocumentTemplate& operator=(const KLDocumentTemplate&) = delete;
    ~KLDocumentTemplate();

    // The following read the lists without taking their locks: the caller
    // holds the list lock.
    uint Count() const { return uint(layers.size()); }
    bool IsValid(uint index) const { return index < Count(); }
    LayerDataBase* Record(uint index) const;
    // The raster or text record at index (null for another kind or range).
    PixelLayerData* PixelRecord(uint index) const;
    template <class Record>
    Record* RecordAs(uint index, LayerType type) const
    {
        return IsValid(index) && layers[index].type == type ? static_cast<Record*>(layers[index].record.get())
                                                            : nullptr;
    }
    // Gives the record a new id from the registry and puts it at index, or at
    // the end when index is not below the count. Caller holds the list write lock.
    void InsertLayer(LayerType type, std::unique_ptr<LayerDataBase> record, uint index);
    // Unregisters the layer's id and frees its record. Caller holds the list write lock.
    void RemoveLayer(uint index);
    // The index of the layer with the id, -1 when none. Caller holds the list lock.
    int FindLayer(const QString& uid) const;

    // The lock objects behind a layer or channel index (taking the list lock
    // only to choose them); empty out of range.
    KLDocumentLockSet LayerLocks(uint index) const;
    KLDocumentLockSet ChannelLocks(uint channelIndex) const;

    // A new record holding a copy of the entry for a new layer: the picture and
    // properties of a raster layer, a whole text or adjustment record. Caller
    // holds the source layer's read lock.
    static std::unique_ptr<LayerDataBase> CopyForNewLayer(const LayerEntry& entry);

    std::vector<LayerEntry> layers;
    std::vector<std::unique_ptr<ChannelData>> channels;
    int width = 0;
    int height = 0;
    mutable QReadWriteLock listLock;
    mutable QReadWriteLock channelLock;
    KLIDContainer ids;
    CompositeData composite;
    mutable QReadWriteLock modificationLock;
    bool inModification = false;
};
