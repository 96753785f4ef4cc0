#pragma once
// The curves adjustment: its settings widget and record (KLCurvesWidget) in
// role 1, its menu entry in "A&djust" (Ctrl+M), the histogram of the picture
// attached to a session, and its jobs over the curves transformation.

#include "KLHistogramAdjustment.h"

class KLCurves : public KLHistogramAdjustment
{
    Q_OBJECT
public:
    KLCurves();
};
