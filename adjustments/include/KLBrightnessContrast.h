#pragma once
// The brightness and contrast adjustment: its settings widget and record
// (KLBrightnessContrastWidget) in role 1, its menu entry in "A&djust"
// (Ctrl+Alt+Minus), and its jobs over the brightness and contrast
// transformation.

#include "KLWidgetAdjustment.h"

class KLBrightnessContrast : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLBrightnessContrast();
};
