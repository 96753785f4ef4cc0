#pragma once
// The hue and saturation adjustment: its settings widget and record
// (KLHueSaturationWidget) in role 1, its menu entry in "A&djust" after a
// separator (Ctrl+U), and its jobs over the hue and saturation transformation.

#include "KLWidgetAdjustment.h"

class KLHueSaturation : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLHueSaturation();
};
