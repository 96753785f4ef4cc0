#pragma once
// The levels adjustment: its settings widget and record (KLLevelsWidget) in
// role 1, its menu entry in "A&djust" (Ctrl+L), the histogram of the picture
// attached to a session, and its jobs over the levels transformation.

#include "KLHistogramAdjustment.h"

class KLLevels : public KLHistogramAdjustment
{
    Q_OBJECT
public:
    KLLevels();
};
