#pragma once
// The colour enhancer adjustment: its record (amount and affected) in role 1,
// edited in KLColorEnhancerWidget, its menu entry in "A&djust" and its jobs
// (KLColorEnhancerJob.h), which measure the area they correct. Offered for
// styles and batches, not for adjustment layers.

#include "KLWidgetAdjustment.h"

class KLColorEnhancer : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLColorEnhancer();

    // Dialog, styles and batches.
    int GetFlags() override;
};
