#pragma once
// The colour temperature adjustment: its record (temperature, tint, strength)
// in role 1, edited in KLTemperatureWidget, its menu entry in "A&djust" and
// its jobs over the temperature correction.

#include "KLWidgetAdjustment.h"

class KLTemperature : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLTemperature();

public slots:
    // The user changed the session's widget: its record is stored once.
    void OnValueChangedFromUser(QString sessionID);
};
