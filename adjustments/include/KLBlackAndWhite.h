#pragma once
// The black and white adjustment: its record (weights and type) in role 1,
// edited in KLBlackAndWhiteWidget, its menu entry in "A&djust" (Ctrl+Alt+
// Shift+B, after a separator) and its jobs over the weighted grey sum.

#include "KLWidgetAdjustment.h"

class KLBlackAndWhite : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLBlackAndWhite();
};
