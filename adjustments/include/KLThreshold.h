#pragma once
// The threshold adjustment: its record (the level) in role 1, edited in
// KLThresholdWidget, which shows the histogram of the picture a caller
// attaches to the session; its menu entry in "A&djust" and its jobs, which
// turn each pixel black below the level and white from it on.

#include "KLHistogramAdjustment.h"

class KLThreshold : public KLHistogramAdjustment
{
    Q_OBJECT
public:
    KLThreshold();
};
