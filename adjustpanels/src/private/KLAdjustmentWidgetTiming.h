#pragma once
// How long the adjustment widgets let a computation run before they show
// progress: the application's progress time-out, unless a test has set
// another.

#include "adjustpanels_export.h"

namespace KLAdjustmentWidgetTiming
{
ADJUSTPANELS_EXPORT int ProgressTimeout();
// A negative value returns to the application's time-out.
ADJUSTPANELS_EXPORT void SetProgressTimeout(int milliseconds);
} // namespace KLAdjustmentWidgetTiming
