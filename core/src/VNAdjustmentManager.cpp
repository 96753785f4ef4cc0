/*
 * Keeps adjustments by uid in one process-wide registry and announces arrivals and departures by
 * signals. The uid comes from the adjustment itself through AdjustmentIdOf, which the registry
 * calls while adding. InitInstance has to run before GetInstance gives anything but null.
 */
#include "VNAdjustmentManager.h"

#include "KLLog.h"
#include "VNAdjustment.h"
#include "VNAdjustmentManager_p.h"

namespace
{
VNAdjustmentManager* s_adjustmentManager = nullptr;

QString AdjustmentIdOf(VNAdjustment* adjustment)
{
    return adjustment->GetAdjustmentUID();
}
} // namespace

VNAdjustmentManager::VNAdjustmentManager()
    : d(new VNAdjustmentManagerPrivate)
{
}

VNAdjustmentManager::~VNAdjustmentManager()
{
    delete d;
}

void VNAdjustmentManager::InitInstance()
{
    if (!s_adjustmentManager)
        s_adjustmentManager = new VNAdjustmentManager;
}

VNAdjustmentManager* VNAdjustmentManager::GetInstance()
{
    return s_adjustmentManager;
}

void VNAdjustmentManager::ReleaseInstance()
{
    delete s_adjustmentManager;
    s_adjustmentManager = nullptr;
}

bool VNAdjustmentManager::Register(VNAdjustment* adjustment)
{
    using Added = VNIdRegistry<VNAdjustment>::Added;
    QString id;
    switch (d->Registry().Add(adjustment, AdjustmentIdOf, id))
    {
    // The same object registered again counts as success, but no second Registred is emitted.
    case Added::Present:
        return true;
    // The uid belongs to another adjustment, which keeps it; the new one is logged and refused.
    case Added::Taken:
        KL_LOG_ERROR("src\\VNAdjustmentManager",
                     QStringLiteral("id:%1 already registered.%2").arg(id, QStringLiteral("Tool is not registered.")));
        return false;
    case Added::Stored:
        break;
    }
    emit Registred(id, adjustment);
    return true;
}

bool VNAdjustmentManager::Unregister(const QString& id)
{
    // The entry is gone before the signal, so a slot that looks up the id no longer finds it. The
    // removed adjustment is passed along and not deleted here.
    VNAdjustment* adjustment = d->Registry().Remove(id);
    if (!adjustment)
        return false;
    emit Unregistred(id, adjustment);
    return true;
}

VNAdjustment* VNAdjustmentManager::GetAdjustment(const QString& id)
{
    return d->Registry().Find(id);
}

QString VNAdjustmentManager::GetID(VNAdjustment* adjustment) const
{
    return d->Registry().IdOf(adjustment);
}

QStringList VNAdjustmentManager::GetRegistered() const
{
    return d->Registry().Ids();
}
