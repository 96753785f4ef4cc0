#pragma once
// A callback object that the owner of an adjustment session registers with
// the session to hear about changes and release.

#include "pluginbase_export.h"

#include <QtCore/QObject>

class PLUGINBASE_EXPORT VNTrigger : public QObject
{
    Q_OBJECT
public:
    explicit VNTrigger(QObject* parent = nullptr);

    // Called by the session owner when the event the trigger was registered for happens.
    virtual void Fire() = 0;
};
