#pragma once
// The gamma correction adjustment: the gamma as a plain double in role 1
// (1.0 when absent), edited in KLGammaCorrectionWidget, its menu entry in
// "A&djust", and its jobs over the gamma correction transformation.

#include "KLWidgetAdjustment.h"

class KLGammaCorrection : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLGammaCorrection();
};
