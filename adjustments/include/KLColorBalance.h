#pragma once
// The colour balance adjustment: its settings widget and record
// (KLColorBalanceWidget) in role 1, its menu entry in "A&djust" (Ctrl+B), and
// its jobs over the colour balance transformation of the nine shifts.

#include "KLWidgetAdjustment.h"

class KLColorBalance : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLColorBalance();
};
