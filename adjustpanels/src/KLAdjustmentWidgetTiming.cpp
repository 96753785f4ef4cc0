/*
 * Returns the application's progress timeout unless an override is stored; 0 is a valid override,
 * and a negative value removes it.
 */
#include "private/KLAdjustmentWidgetTiming.h"

#include "VNApplication.h"

#include <atomic>

namespace
{
std::atomic<int> adjustmentTimingOverride{-1};
} // namespace

int KLAdjustmentWidgetTiming::ProgressTimeout()
{
    const int chosen = adjustmentTimingOverride.load();
    return chosen >= 0 ? chosen : VNApplication::GetProgressTimeout();
}

void KLAdjustmentWidgetTiming::SetProgressTimeout(int milliseconds)
{
    adjustmentTimingOverride.store(milliseconds < 0 ? -1 : milliseconds);
}
