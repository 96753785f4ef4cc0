/*
 * Chooses how long work may run before progress is shown: a value given to SetProgressTimeout, 0
 * included, goes before the application's own.
 */
#include "KLOperationWidgetTiming.h"

#include "VNApplication.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<int> operationTimingOverride{-1};
constexpr int PreviewProgressLimit = 300;
} // namespace

int KLOperationWidgetTiming::ProgressTimeout()
{
    const int chosen = operationTimingOverride.load();
    return chosen >= 0 ? chosen : VNApplication::GetProgressTimeout();
}

void KLOperationWidgetTiming::SetProgressTimeout(int milliseconds)
{
    operationTimingOverride.store(milliseconds < 0 ? -1 : milliseconds);
}

int KLOperationWidgetTiming::PreviewProgressTimeout()
{
    // A timeout of 1000 becomes 300 here, while 100 stays 100.
    return std::min(ProgressTimeout(), PreviewProgressLimit);
}
