// Adjustment layers and the document's layer style.

#include "KLDocumentRGBA32i.h"

#include "KLAdjustmentTriggers.h"
#include "VNAdjustment.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

bool KLDocumentRGBA32i::CreateAdjustmentLayer(const QString& name, uint index, VNAdjustment* adjustment)
{
    // Refused before a session is opened: entry 0 stays the composite.
    if (index == 0)
        return false;
    auto record = std::make_unique<AdjustmentLayerData>();
    record->name = name;
    // Only the image part of the shared plane is assigned, at canvas size; whatever else the plane
    // holds stays as constructed.
    static_cast<Image&>(record->plane) = Image(unsigned(GetWidth()), unsigned(GetHeight()));
    record->SetAdjustment(adjustment);
    // The record is moved away here, so from now on its data must be read back through the index,
    // as the session and layer UID are below.
    if (!InsertRecord(AdjustmentLayer, std::move(record), index))
        return false;
    QString session;
    // A null adjustment is allowed: the layer is created and announced, but has no triggers.
    if (adjustment && GetAdjustmentUID(index, session))
        WireTriggers(adjustment, session, GetLayerUID(index));
    EmitLayerCreated(index);
    Recompose(QRect());
    return true;
}

// Links one adjustment session to this document. The change trigger first forwards to
// AdjustmentChanged and is connected to OnAdjustmentchanged last; with direct connections Qt calls
// slots in that order, so outside listeners hear of the change before the recomposition it causes.
void KLDocumentRGBA32i::WireTriggers(VNAdjustment* adjustment, const QString& session, const QString& layerUID)
{
    const QString adjustmentId = adjustment->GetAdjustmentUID();
    auto* changed = new KLAdjustmentChanged(adjustmentId, session, layerUID, this);
    connect(changed, &KLAdjustmentChanged::DataChanged, this, &KLDocumentInterface::AdjustmentChanged);
    auto* aboutChange = new KLAboutAdjustmentChanged(adjustmentId, session, layerUID, this);
    connect(aboutChange, &KLAboutAdjustmentChanged::AboutDataChanged, this,
            &KLDocumentInterface::AdjustmentAboutChanged);
    // Both triggers are attached before the release object is registered, so it already knows them
    // when the session ends.
    auto* release = new KLAdjustmentSessionRelease(adjustmentId, session, this);
    release->Attach(changed);
    release->Attach(aboutChange);
    adjustment->AddChangeTrigger(session, changed);
    adjustment->AddReleaseTrigger(session, release);
    connect(changed, &KLAdjustmentChanged::DataChanged, this, &KLDocumentRGBA32i::OnAdjustmentchanged);
}

// Does nothing for other layer types or for a layer without an adjustment. The values are copied
// under the locks and the wiring runs after their release, so calls into the adjustment do not
// happen with the store locked.
void KLDocumentRGBA32i::WireCopiedTriggers(uint index)
{
    VNAdjustment* adjustment = nullptr;
    QString session;
    QString layerUID;
    {
        QReadLocker list(&m_store.listLock);
        const auto* record = m_store.RecordAs<AdjustmentLayerData>(index, AdjustmentLayer);
        if (!record)
            return;
        QReadLocker layer(record->lock.data());
        adjustment = record->adjustment;
        session = record->session;
        layerUID = record->uid;
    }
    if (adjustment)
        WireTriggers(adjustment, session, layerUID);
}

// On false the caller's pointer is left as it was. True only says that the layer is an adjustment
// layer; the pointer may still be null.
bool KLDocumentRGBA32i::GetAdjustment(uint index, VNAdjustment*& adjustment) const
{
    QReadLocker list(&m_store.listLock);
    const auto* record = m_store.RecordAs<AdjustmentLayerData>(index, AdjustmentLayer);
    if (!record)
        return false;
    adjustment = record->adjustment;
    return true;
}

bool KLDocumentRGBA32i::GetAdjustment(uint index, VNAdjustment*& adjustment)
{
    return static_cast<const KLDocumentRGBA32i*>(this)->GetAdjustment(index, adjustment);
}

bool KLDocumentRGBA32i::GetAdjustmentUID(uint index, QString& sessionID) const
{
    QReadLocker list(&m_store.listLock);
    const auto* record = m_store.RecordAs<AdjustmentLayerData>(index, AdjustmentLayer);
    if (!record)
        return false;
    sessionID = record->session;
    return true;
}

KLSharedImage<KLDocumentInterface::Image>* KLDocumentRGBA32i::GetAdjustmentImage(uint index)
{
    QReadLocker list(&m_store.listLock);
    auto* record = m_store.RecordAs<AdjustmentLayerData>(index, AdjustmentLayer);
    // Points into the record, so it is valid only as long as the layer exists.
    return record ? &record->plane : nullptr;
}

const KLSharedImage<KLDocumentInterface::Image>* KLDocumentRGBA32i::GetAdjustmentImage(uint index) const
{
    // Casting away const is acceptable because the lookup changes nothing.
    return const_cast<KLDocumentRGBA32i*>(this)->GetAdjustmentImage(index);
}

KLStyleProxy* KLDocumentRGBA32i::GetStyleProxy() const
{
    QReadLocker locker(m_store.composite.sharedLock.data());
    // The composite keeps ownership; the result is null when no proxy is set.
    return m_store.composite.styleProxy.get();
}

bool KLDocumentRGBA32i::GetStyleState() const
{
    QReadLocker locker(m_store.composite.sharedLock.data());
    return m_store.composite.styleEnabled;
}

void KLDocumentRGBA32i::OnAdjustmentchanged(QString layerUID)
{
    // Stays true when no layer has this UID, so an unknown layer still leads to a recomposition.
    // Only a layer that is found and hidden skips it.
    bool visible = true;
    {
        QReadLocker list(&m_store.listLock);
        const int index = m_store.FindLayer(layerUID);
        if (index >= 0)
        {
            const LayerDataBase* record = m_store.Record(uint(index));
            QReadLocker layer(record->lock.data());
            visible = record->flags & LayerVisible;
        }
    }
    // Both locks ended with the block above, so recomposition starts without them.
    if (visible)
        Recompose(QRect());
}
