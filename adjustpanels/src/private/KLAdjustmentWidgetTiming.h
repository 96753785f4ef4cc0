#pragma once
// The adjustment widgets' progress time-out seam is the one of every image
// operation's settings widget.

#include "KLOperationWidgetTiming.h"

namespace KLAdjustmentWidgetTiming = KLOperationWidgetTiming;
