#pragma once
// The colorize adjustment: its record (colour and amount) in role 1, edited in
// KLColorizeWidget, its menu entry in "A&djust" after a separator and its
// jobs over the colorize transformation.

#include "KLWidgetAdjustment.h"

class KLColorize : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLColorize();
};
