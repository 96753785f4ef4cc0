/*
 * Stores adjustments by id along with their registration order and the mutex that guards both.
 */
#pragma once

#include "VNIdRegistry.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <mutex>

class VNAdjustment;

class VNAdjustmentManagerPrivate
{
public:
    /* The result refers to the members below, so it must not outlive this object. */
    VNIdRegistry<VNAdjustment> Registry() { return {adjustments, registered, mutex}; }

    QMap<QString, VNAdjustment*> adjustments;
    QStringList registered;
    mutable std::mutex mutex;
};
