/*
 * Turns the events of an adjustment session into Qt signals or deletions. Two triggers, when
 * fired, emit the layer UID they were built with; the release trigger deletes the objects gathered
 * through Attach and then schedules its own end. The shared base destructor finds the adjustment
 * by its id to unregister the trigger.
 */
#include "KLAdjustmentTriggers.h"

#include "VNAdjustment.h"
#include "VNAdjustmentManager.h"

KLSessionTrigger::KLSessionTrigger(const QString& adjustmentId, const QString& sessionId, QObject* parent)
    : VNTrigger(parent)
    , m_adjustmentId(adjustmentId)
    , m_sessionId(sessionId)
{
}

// Every kind takes itself off the session's change list.
KLSessionTrigger::~KLSessionTrigger()
{
    VNAdjustmentManager* registry = VNAdjustmentManager::GetInstance();
    if (!registry)
        return;
    // The derived part is already destroyed here, so a virtual call on this would not reach a
    // subclass's Fire.
    if (VNAdjustment* adjustment = registry->GetAdjustment(m_adjustmentId))
        adjustment->RemoveChangeTrigger(m_sessionId, this);
}

KLAdjustmentChanged::KLAdjustmentChanged(const QString& adjustmentId, const QString& sessionId,
                                         const QString& layerUID, QObject* parent)
    : KLSessionTrigger(adjustmentId, sessionId, parent)
    , m_layerUID(layerUID)
{
}

void KLAdjustmentChanged::Fire()
{
    emit DataChanged(m_layerUID);
}

KLAboutAdjustmentChanged::KLAboutAdjustmentChanged(const QString& adjustmentId, const QString& sessionId,
                                                   const QString& layerUID, QObject* parent)
    : KLSessionTrigger(adjustmentId, sessionId, parent)
    , m_layerUID(layerUID)
{
}

void KLAboutAdjustmentChanged::Fire()
{
    emit AboutDataChanged(m_layerUID);
}

KLAdjustmentSessionRelease::KLAdjustmentSessionRelease(const QString& adjustmentId, const QString& sessionId,
                                                       QObject* parent)
    : KLSessionTrigger(adjustmentId, sessionId, parent)
{
}

void KLAdjustmentSessionRelease::Attach(QObject* object)
{
    // A second entry for the same object would make Fire delete it twice.
    if (m_attached.contains(object))
        return;
    m_attached.append(object);
    connect(object, &QObject::destroyed, this, &KLAdjustmentSessionRelease::OnAttachDestroyed);
}

void KLAdjustmentSessionRelease::OnAttachDestroyed(QObject* object)
{
    m_attached.removeAll(object);
}

void KLAdjustmentSessionRelease::Fire()
{
    const int count = m_attached.size();
    for (int i = 0; i < count; ++i)
    {
        QObject* object = m_attached.at(i);
        // Without this, each deletion would shrink m_attached under the loop: with three entries,
        // index 2 would lie past the end.
        disconnect(object, &QObject::destroyed, this, &KLAdjustmentSessionRelease::OnAttachDestroyed);
        delete object;
    }
    m_attached.clear();
    // Fire is still running on this object, so its deletion is left to the event loop.
    deleteLater();
}
