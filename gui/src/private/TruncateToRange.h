#pragma once
// One clamping conversion from a double to a control's int range: truncated
// towards zero, NaN taken as the lower bound, values beyond the range (and
// beyond int) as the nearer bound.

#include <QtCore/QtGlobal>

#include <cmath>

inline int TruncateToRange(double value, int low, int high)
{
    if (std::isnan(value))
        return low;
    return int(qBound(double(low), std::trunc(value), double(high)));
}
