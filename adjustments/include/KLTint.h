#pragma once
// The tint adjustment: its record (black and white tones, amount, type) in
// role 1, edited in KLTintWidget, its menu entry in "A&djust" and its jobs,
// which map each pixel's grey level onto the ramp between the two tones by
// the type's weighting (or each channel apart for type RGB). A record of a
// type no weighting stands for makes no job.

#include "KLWidgetAdjustment.h"

class KLTint : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLTint();
};
