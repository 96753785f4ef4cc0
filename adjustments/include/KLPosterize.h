#pragma once
// The posterize adjustment: the level count as a plain int in role 1 (2
// when absent, 4 in a new session), edited in KLPosterizeWidget, its menu
// entry in "A&djust", and its jobs over the posterize transformation with
// the count taken within 2..255 as the widget shows it.

#include "KLWidgetAdjustment.h"

class KLPosterize : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLPosterize();
};
