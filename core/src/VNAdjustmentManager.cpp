#include "VNAdjustmentManager.h"

#include "KLLog.h"
#include "VNAdjustment.h"

#include <QtCore/QMap>

#include <algorithm>
#include <mutex>

class VNAdjustmentManagerPrivate
{
public:
    explicit VNAdjustmentManagerPrivate(VNAdjustmentManager* owner)
        : owner(owner)
    {
    }

    VNAdjustmentManager* owner;
    QMap<QString, VNAdjustment*> adjustments;
    QStringList registered;
    mutable std::mutex mutex;
};

namespace
{
VNAdjustmentManager* s_adjustmentManager = nullptr;
} // namespace

VNAdjustmentManager::VNAdjustmentManager()
    : d(new VNAdjustmentManagerPrivate(this))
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
    QString id;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!adjustment ||
            std::find(d->adjustments.cbegin(), d->adjustments.cend(), adjustment) != d->adjustments.cend())
            return true;
        id = adjustment->GetAdjustmentUID();
        if (d->adjustments.contains(id))
        {
            KL_LOG_ERROR("src\\VNAdjustmentManager",
                         QStringLiteral("id:%1 already registered.%2").arg(id, QStringLiteral("Tool is not registered.")));
            return false;
        }
        d->adjustments.insert(id, adjustment);
        d->registered << id;
    }
    emit Registred(id, adjustment);
    return true;
}

bool VNAdjustmentManager::Unregister(const QString& id)
{
    VNAdjustment* adjustment = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        const auto entry = d->adjustments.find(id);
        if (entry == d->adjustments.end())
            return false;
        adjustment = entry.value();
        d->adjustments.erase(entry);
        d->registered.removeOne(id);
    }
    emit Unregistred(id, adjustment);
    return true;
}

VNAdjustment* VNAdjustmentManager::GetAdjustment(const QString& id)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->adjustments.value(id);
}

QString VNAdjustmentManager::GetID(VNAdjustment* adjustment) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return adjustment ? d->adjustments.key(adjustment) : QString();
}

QStringList VNAdjustmentManager::GetRegistered() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->registered;
}
