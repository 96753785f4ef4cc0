#pragma once
// The exposure adjustment: the exposure and the offset as plain doubles in
// roles 1 and 2 (0 when absent), each written alone when the user changes it
// in KLExposureWidget, its menu entry in "A&djust", and its jobs over the
// exposure transformation.

#include "KLWidgetAdjustment.h"

class KLExposure : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLExposure();
};
