// Adding, deleting, duplicating and reordering layers.

#include "KLDocumentRGBA32i.h"

#include "KLConvertImage.h"
#include "KLLayerNameHelper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

#include <algorithm>
#include <limits>

namespace
{
// Passed to InsertRecord when the new layer goes behind the last one. It is no usable position, so
// the append overloads read the real index back with ReadCount() - 1 before they announce the
// layer.
const uint AppendIndex = std::numeric_limits<uint>::max();

std::unique_ptr<RasterLayerData> MakeRaster(const QString& name, const KLDocumentInterface::Image& image)
{
    // Offset, blend mode, opacity and flags keep the defaults of RasterLayerData; a caller that
    // needs others sets them before InsertRecord takes the record over.
    auto record = std::make_unique<RasterLayerData>();
    record->name = name;
    record->image = image;
    return record;
}

// An order of all count entries that keeps entry 0 first and names every
// entry exactly once.
bool IsValidSequence(const QList<uint>& order, uint count)
{
    // The empty test matters when count is 0 as well: the sizes would then agree and first() would
    // be called on an empty list.
    if (uint(order.size()) != count || order.isEmpty() || order.first() != 0)
        return false;
    std::vector<bool> seen(count, false);
    for (uint index : order)
    {
        // The range test has to come first, because seen has just count elements. With the size
        // already equal to count, no repeats means no entry is missing: for count 3, {0,2,2} stops
        // at the second 2.
        if (index >= count || seen[index])
            return false;
        seen[index] = true;
    }
    return true;
}
} // namespace

// Position 0 is reserved for the entry that stays first, so nothing may be inserted there; a
// refused record is destroyed with the parameter. The write lock ends with this method, so callers
// send their notice and recompose without holding it.
bool KLDocumentRGBA32i::InsertRecord(LayerType type, std::unique_ptr<LayerDataBase> record, uint index)
{
    if (index == 0)
        return false;
    QWriteLocker locker(&m_store.listLock);
    m_store.InsertLayer(type, std::move(record), index);
    return true;
}

// Layers in this pixel format are refused: nothing is stored or announced, and the caller gets
// false.
bool KLDocumentRGBA32i::AddLayer(const QString&, const KLImage<KLRGBA128f, 128, 32>&)
{
    return false;
}

bool KLDocumentRGBA32i::AddLayer(const QString&, const KLImage<KLRGBA128i, 128, 32>&)
{
    return false;
}

bool KLDocumentRGBA32i::AddLayer(const QString& name, const KLImage<KLHSLA, 128, 64>& image)
{
    // Converting to the document's own Image type makes the call resolve to the overload that
    // stores, announces and recomposes, so the converting overloads all append as well.
    return AddLayer(name, ConvertImage<KLImage<KLHSLA, 128, 64>, Image>(image));
}

bool KLDocumentRGBA32i::AddLayer(const QString& name, const KLImage<KLCMYKA, 128, 64>& image)
{
    return AddLayer(name, ConvertImage<KLImage<KLCMYKA, 128, 64>, Image>(image));
}

bool KLDocumentRGBA32i::AddLayer(const QString& name, const KLImage<KLRGBA64f, 128, 64>& image)
{
    return AddLayer(name, ConvertImage<KLImage<KLRGBA64f, 128, 64>, Image>(image));
}

bool KLDocumentRGBA32i::AddLayer(const QString& name, const KLImage<KLRGBA64i, 128, 64>& image)
{
    return AddLayer(name, ConvertImage<KLImage<KLRGBA64i, 128, 64>, Image>(image));
}

bool KLDocumentRGBA32i::AddLayer(const QString& name, const Image& image)
{
    InsertRecord(RasterLayer, MakeRaster(name, image), AppendIndex);
    EmitLayerCreated(ReadCount() - 1);
    Recompose(QRect());
    return true;
}

// Unlike the shorter overload this one can fail: index 0 is refused before any notice goes out.
// Position, blend mode and opacity are set while the record is still private to this call, so no
// layer lock is needed for them.
bool KLDocumentRGBA32i::AddLayer(const QString& name, const Image& image, const QPoint& position, uint blendMode,
                                 double opacity, uint index)
{
    std::unique_ptr<RasterLayerData> record = MakeRaster(name, image);
    record->offset = position;
    record->blendMode = blendMode;
    record->opacity = opacity;
    if (!InsertRecord(RasterLayer, std::move(record), index))
        return false;
    EmitLayerCreated(index);
    Recompose(QRect());
    return true;
}

bool KLDocumentRGBA32i::CreateLayer(const QString& name, uint index)
{
    if (!InsertRecord(RasterLayer, MakeRaster(name, Image()), index))
        return false;
    EmitLayerCreated(index);
    return true;
}

bool KLDocumentRGBA32i::AddBackgroundLayer(const Image& image)
{
    InsertRecord(RasterLayer, MakeRaster(QCoreApplication::translate("KLDocumentRGBA32i", "Background layer"), image),
                 AppendIndex);
    // The document takes over what the decoded file brought with it.
    SetICCProfile(image.GetProfile());
    // Profile and Exif are in place before the layer is announced, so a listener that asks the
    // document for them already gets the new ones.
    SetExif(image.GetExif());
    EmitLayerCreated(ReadCount() - 1);
    Recompose(QRect());
    return true;
}

bool KLDocumentRGBA32i::DeleteLayer(uint index)
{
    // Listeners are told while the record is still in the list and no lock is held. The index is
    // checked only afterwards, so it is EmitLayerDeleted that confirms the removal.
    emit LayerAboutDelete(index);
    {
        QWriteLocker locker(&m_store.listLock);
        if (index == 0 || !m_store.IsValid(index))
            return false;
        m_store.RemoveLayer(index);
    }
    EmitLayerDeleted(index);
    Recompose(QRect());
    return true;
}

bool KLDocumentRGBA32i::DuplicateLayer(uint index, const QString& name)
{
    // A copy asked for without a name gets the default copy name; it reads
    // the layer names, so it is worked out before the list is locked.
    const QString copyName =
        name.isEmpty() ? KLLayerNameHelper::MakeDefaultName(this, KLLayerNameHelper::MakeCopy, index) : name;
    {
        QWriteLocker locker(&m_store.listLock);
        if (index == 0 || !m_store.IsValid(index))
            return false;
        // This reference points into the layers vector, so it must not be used once the copy has
        // been inserted below.
        const LayerEntry& source = m_store.layers[index];
        std::unique_ptr<LayerDataBase> copy;
        {
            // The source is read under its lock, so a writer on another thread
            // never hands over a half-changed record.
            QReadLocker layer(source.record->lock.data());
            copy = KLDocumentTemplate::CopyForNewLayer(source);
        }
        copy->name = copyName;
        // The copy takes over the index of its source, which moves one place up: duplicating layer
        // 2 leaves the copy at 2 and the source at 3. The calls that follow therefore use index
        // for the copy.
        m_store.InsertLayer(source.type, std::move(copy), index);
    }
    WireCopiedTriggers(index);
    EmitLayerDuplicated(index);
    Recompose(QRect());
    return true;
}

// Each element of order is the old index of the entry that ends up at that place: {0,2,1} swaps
// layers 1 and 2. False means either an invalid order or one that changes nothing, and in both
// cases the list is untouched.
bool KLDocumentRGBA32i::ApplySequence(const QList<uint>& order)
{
    QWriteLocker locker(&m_store.listLock);
    if (!IsValidSequence(order, m_store.Count()))
        return false;
    bool changed = false;
    for (int i = 0; i < order.size(); ++i)
        changed = changed || order[i] != uint(i);
    if (!changed)
        return false;
    // Entries are moved out one by one, which works because the check above let no index appear
    // twice; a repeated one would pick up an entry already emptied.
    std::vector<LayerEntry> snapshot = std::move(m_store.layers);
    m_store.layers.clear();
    m_store.layers.reserve(snapshot.size());
    for (uint from : order)
        m_store.layers.push_back(std::move(snapshot[from]));
    return true;
}

bool KLDocumentRGBA32i::SetLayersSequence(const QList<uint>& order)
{
    if (!ApplySequence(order))
        return false;
    EmitLayersSequenceChanged(order);
    Recompose(QRect());
    return true;
}

bool KLDocumentRGBA32i::MoveLayersOver(uint target, const QList<uint>& layers)
{
    return MoveLayers(target, layers, false);
}

bool KLDocumentRGBA32i::MoveLayersUnder(uint target, const QList<uint>& layers)
{
    return MoveLayers(target, layers, true);
}

// Builds a full order and hands it to SetLayersSequence. Over puts the moved layers just before
// the target in the list, under just after it, and they keep their relative order whatever order
// the caller names them in. An empty list gives the unchanged order and so returns false.
bool KLDocumentRGBA32i::MoveLayers(uint target, const QList<uint>& layers, bool under)
{
    const uint count = ReadCount();
    target = std::min(std::max(target, 1u), count - 1);
    QList<uint> moved = layers;
    std::sort(moved.begin(), moved.end());
    // After sorting, duplicates are neighbours and the last element is the largest, so these two
    // tests cover the whole list.
    if (std::adjacent_find(moved.begin(), moved.end()) != moved.end() || (!moved.isEmpty() && moved.last() >= count))
        return false;
    // Counts the moved layers that stood before the insertion point, since taking them out shifts
    // that point down.
    const int k = int(std::count_if(moved.begin(), moved.end(),
                                    [&](uint index) { return under ? index <= target : index < target; }));
    QList<uint> order;
    for (uint index = 0; index < count; ++index)
    {
        if (!std::binary_search(moved.begin(), moved.end(), index))
            order.append(index);
    }
    // With five layers, target 3 and layer 1 moved, k is 1 and the rest is {0,2,3,4}. Over inserts
    // at 3 - 1 = 2 and gives {0,2,1,3,4}; under inserts at 3 and gives {0,2,3,1,4}. If layer 0 was
    // among the moved ones, the order either no longer starts with 0 or is unchanged, and
    // ApplySequence refuses both.
    const int position = std::min(int(target) - k + (under ? 1 : 0), order.size());
    for (int i = 0; i < moved.size(); ++i)
        order.insert(position + i, moved[i]);
    return SetLayersSequence(order);
}
