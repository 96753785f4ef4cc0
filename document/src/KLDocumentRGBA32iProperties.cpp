// Layer properties, positions and the canvas size.

#include "KLDocumentRGBA32i.h"

#include "KLDocumentParamProxy.h"
#include "KLPathsListModel.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

namespace
{
// Largest accepted side of the canvas, itself included: 0 and 30000 pass, -1 and 30001 do not.
const int MaxCanvasDimension = 30000;

bool IsCanvasDimension(int value)
{
    return value >= 0 && value <= MaxCanvasDimension;
}
} // namespace

// Does not write the record. The value is remembered as requested and handed to m_paramProxy, and
// the record changes in ApplyOpacities. True therefore does not mean that the layer exists or
// already has the opacity.
bool KLDocumentRGBA32i::SetOpacity(uint index, double opacity)
{
    // Requests are kept by layer UID, so one still finds its layer after layers were inserted or
    // reordered. Layer 0 gets no entry.
    const QString layerUID = index > 0 ? GetLayerUID(index) : QString();
    if (!layerUID.isEmpty())
    {
        QMutexLocker requested(&m_requestedMutex);
        m_requestedOpacities.insert(layerUID, opacity);
    }
    m_paramProxy->SetOpacity(index, opacity);
    return true;
}

// Answers the value last asked for while it is still waiting, otherwise the one in the record.
double KLDocumentRGBA32i::GetRequestedOpacity(uint index) const
{
    const QString layerUID = index > 0 ? GetLayerUID(index) : QString();
    if (!layerUID.isEmpty())
    {
        QMutexLocker requested(&m_requestedMutex);
        const auto it = m_requestedOpacities.constFind(layerUID);
        if (it != m_requestedOpacities.constEnd())
            return it.value();
    }
    // The mutex is already released here. ApplyOpacities takes it while holding the list lock, so
    // reading the layer with the mutex held would nest the two in the opposite order and could
    // deadlock.
    return GetOpacity(index);
}

// Writes the given opacities into the records and returns the index and value of those that really
// changed, in ascending index order. It sends no notice and starts no composition; that is left to
// the caller, who gets the list for it.
QList<QPair<uint, double>> KLDocumentRGBA32i::ApplyOpacities(const QMap<QString, double>& opacities)
{
    QList<QPair<uint, double>> changed;
    QReadLocker list(&m_store.listLock);
    QMap<int, double> byIndex;
    for (auto it = opacities.begin(); it != opacities.end(); ++it)
    {
        const int index = it.key().isEmpty() ? -1 : m_store.FindLayer(it.key());
        // Drops empty and unknown UIDs and also layer 0. The indices stay right for the whole
        // method because the list lock is held until the end.
        if (index > 0)
            byIndex.insert(index, it.value());
    }
    for (auto it = byIndex.begin(); it != byIndex.end(); ++it)
    {
        LayerDataBase* record = m_store.Record(uint(it.key()));
        QWriteLocker layer(record->lock.data());
        // A plain comparison: a NaN always counts as a change.
        if (!(record->opacity == it.value()))
        {
            record->opacity = it.value();
            changed.append(qMakePair(uint(it.key()), it.value()));
        }
    }
    // A value asked for after these were taken stays requested.
    QMutexLocker requested(&m_requestedMutex);
    // Goes through everything passed in, so a request for a layer deleted meanwhile is cleared
    // too. If 0.5 was taken and 0.7 was asked for since, the entry holds 0.7, does not match and
    // stays.
    for (auto it = opacities.begin(); it != opacities.end(); ++it)
    {
        const auto waiting = m_requestedOpacities.find(it.key());
        // NaN never equals itself, so without the second test a requested NaN would never be
        // removed.
        if (waiting != m_requestedOpacities.end() &&
            (waiting.value() == it.value() || (qIsNaN(waiting.value()) && qIsNaN(it.value()))))
            m_requestedOpacities.erase(waiting);
    }
    return changed;
}

bool KLDocumentRGBA32i::SetBlendingMode(uint index, uint blendMode)
{
    const bool changed = ChangeLayer(index, false, [&](const LayerEntry& entry) {
        if (entry.record->blendMode == blendMode)
            return false;
        entry.record->blendMode = blendMode;
        return true;
    });
    if (!changed)
        return false;
    EmitBlendModeChanged(index, blendMode);
    Recompose(QRect());
    return true;
}

bool KLDocumentRGBA32i::SetLockFlags(uint index, uint lockFlags)
{
    const bool changed = ChangeLayer(index, false, [&](const LayerEntry& entry) {
        uint& flags = entry.record->flags;
        // Only the LayerLocked bits are compared and replaced, so other bits in lockFlags neither
        // count as a change nor reach the record.
        if ((flags & LayerLocked) == (lockFlags & LayerLocked))
            return false;
        flags = (flags & ~uint(LayerLocked)) | (lockFlags & LayerLocked);
        return true;
    });
    if (!changed)
        return false;
    EmitLocksChanged(index, lockFlags);
    return true;
}

bool KLDocumentRGBA32i::SetVisible(uint index, bool visible)
{
    const bool changed = ChangeLayer(index, false, [&](const LayerEntry& entry) {
        uint& flags = entry.record->flags;
        if (bool(flags & LayerVisible) == visible)
            return false;
        flags = visible ? flags | LayerVisible : flags & ~uint(LayerVisible);
        return true;
    });
    if (!changed)
        return false;
    EmitVisibilityChanged(index, visible);
    Recompose(QRect());
    return true;
}

bool KLDocumentRGBA32i::SetLayerName(uint index, const QString& name)
{
    // Fetched before the change, since the listeners get the old name along with the new one.
    const QString oldName = GetLayerName(index);
    const bool changed = ChangeLayer(index, true, [&](const LayerEntry& entry) {
        if (entry.record->name == name)
            return false;
        entry.record->name = name;
        return true;
    });
    if (!changed)
        return false;
    EmitNameChanged(index, oldName, name);
    return true;
}

void KLDocumentRGBA32i::SetLayerOffset(uint index, const QPoint& position)
{
    const bool changed = ChangeLayer(index, false, [&](const LayerEntry& entry) {
        // An adjustment layer has no offset and is not a PixelLayerData, so this test has to stand
        // before the cast. Returning false also keeps the notice and the recomposition from
        // running.
        if (entry.type == AdjustmentLayer)
            return false;
        QPoint& offset = static_cast<PixelLayerData&>(*entry.record).offset;
        if (offset == position)
            return false;
        offset = position;
        return true;
    });
    if (!changed)
        return;
    EmitLayerPositionChanged(index, position);
    Recompose(QRect());
}

void KLDocumentRGBA32i::TranslateLayer(uint index, const QPoint& delta)
{
    if (delta.isNull())
        return;
    const bool changed = ChangeLayer(index, false, [&](const LayerEntry& entry) {
        if (entry.type == AdjustmentLayer)
            return false;
        static_cast<PixelLayerData&>(*entry.record).offset += delta;
        return true;
    });
    if (!changed)
        return;
    Recompose(QRect());
    // Read back because only the delta is known here; SetLayerOffset can pass its argument on
    // instead.
    EmitLayerPositionChanged(index, GetLayerOffset(index).topLeft());
}

double KLDocumentRGBA32i::GetOpacity(uint index) const
{
    return ReadLayer(index, 1.0, [](const LayerEntry& entry) { return entry.record->opacity; });
}

bool KLDocumentRGBA32i::GetVisible(uint index) const
{
    // Layer 0 counts as visible whatever its flags say. In the same way it reports no lock flags
    // and blend mode 0 in the next two getters.
    return ReadLayer(index, true, [index](const LayerEntry& entry) {
        return index == 0 || bool(entry.record->flags & LayerVisible);
    });
}

uint KLDocumentRGBA32i::GetLockFlags(uint index) const
{
    return ReadLayer(index, 0u, [index](const LayerEntry& entry) {
        return index == 0 ? 0u : entry.record->flags & LayerLocked;
    });
}

uint KLDocumentRGBA32i::GetBlendingMode(uint index) const
{
    return ReadLayer(index, 0u, [index](const LayerEntry& entry) { return index == 0 ? 0u : entry.record->blendMode; });
}

QString KLDocumentRGBA32i::GetLayerName(uint index) const
{
    return ReadLayer(index, QString(), [](const LayerEntry& entry) { return entry.record->name; });
}

QRect KLDocumentRGBA32i::GetLayerOffset(uint index) const
{
    // Taken before the layer is read, so the composite's shared lock is not requested while layer
    // locks are held.
    const QRect canvas(QPoint(0, 0), GetSize());
    return ReadLayer(index, QRect(), [&](const LayerEntry& entry) {
        // Layer 0 and adjustment layers have no rectangle of their own and answer with the whole
        // canvas; the test also guards the cast below.
        if (index == 0 || entry.type == AdjustmentLayer)
            return canvas;
        const auto& record = static_cast<const PixelLayerData&>(*entry.record);
        return QRect(record.offset, record.image.GetSize());
    });
}

QRect KLDocumentRGBA32i::GetLayerOffset(const QString& layerUID) const
{
    const QRect canvas(QPoint(0, 0), GetSize());
    // Lookup and reading share one list lock, so the index cannot come to mean another layer in
    // between.
    QReadLocker list(&m_store.listLock);
    const int index = m_store.FindLayer(layerUID);
    if (index < 0)
        return QRect();
    const LayerEntry& entry = m_store.layers[size_t(index)];
    if (index == 0 || entry.type == AdjustmentLayer)
        return canvas;
    QReadLocker layer(entry.record->lock.data());
    const auto& record = static_cast<const PixelLayerData&>(*entry.record);
    return QRect(record.offset, record.image.GetSize());
}

QSize KLDocumentRGBA32i::GetSize() const
{
    // The same lock under which ResizeCanvas writes both values, so width and height belong to the
    // same size. Code that needs both should call this once, as GetWidth and GetHeight may fall on
    // either side of a resize.
    QReadLocker locker(m_store.composite.sharedLock.data());
    return QSize(m_store.width, m_store.height);
}

int KLDocumentRGBA32i::GetWidth() const
{
    return GetSize().width();
}

int KLDocumentRGBA32i::GetHeight() const
{
    return GetSize().height();
}

// Keeps the current height. Setting the width it already has is not filtered out: the pictures are
// cleared and composed anew.
bool KLDocumentRGBA32i::SetWidth(int width)
{
    const QSize size(width, GetHeight());
    GetPathListModel()->SetSpaceSize(size);
    if (!IsCanvasDimension(width))
        return false;
    ResizeCanvas(size);
    Recompose(QRect());
    return true;
}

bool KLDocumentRGBA32i::SetHeight(int height)
{
    const QSize size(GetWidth(), height);
    GetPathListModel()->SetSpaceSize(size);
    if (!IsCanvasDimension(height))
        return false;
    ResizeCanvas(size);
    Recompose(QRect());
    return true;
}

bool KLDocumentRGBA32i::SetSize(const QSize& size)
{
    GetPathListModel()->SetSpaceSize(size);
    // An unchanged size also returns false, and the pictures are then neither cleared nor composed
    // again.
    if (!IsCanvasDimension(size.width()) || !IsCanvasDimension(size.height()) || size == GetSize())
        return false;
    ResizeCanvas(size);
    Recompose(QRect());
    EmitSizeChanged(size);
    return true;
}

// Gives the adjustment planes and both composites new images of the given size. Callers must have
// checked the range, since a side of -1 would turn into a huge unsigned value, and must recompose
// afterwards to fill the images. Layer pixels and offsets stay as they are.
void KLDocumentRGBA32i::ResizeCanvas(const QSize& size)
{
    const Image cleared(unsigned(size.width()), unsigned(size.height()));
    {
        // The planes follow the canvas, so an adjustment never sees a picture
        // of the old size; the next composition fills them.
        QReadLocker list(&m_store.listLock);
        for (uint index = 1; index < m_store.Count(); ++index)
        {
            auto* record = m_store.RecordAs<AdjustmentLayerData>(index, AdjustmentLayer);
            if (!record)
                continue;
            QWriteLocker layer(record->lock.data());
            KLSharedImageLockerForWrite<Image> plane(&record->plane);
            // The cast assigns the image part alone, under the locker just taken on the same
            // plane.
            static_cast<Image&>(record->plane) = cleared;
        }
    }
    {
        // The list lock is released by now, and this one is released before the composite is
        // locked, so the three steps never hold each other's locks. Size and styledComposite
        // change together for anyone reading under sharedLock.
        QWriteLocker shared(m_store.composite.sharedLock.data());
        m_store.width = size.width();
        m_store.height = size.height();
        m_store.composite.styledComposite = cleared;
    }
    KLSharedImageLockerForWrite<Image> locker(&m_store.composite.composite);
    static_cast<Image&>(m_store.composite.composite) = cleared;
}
