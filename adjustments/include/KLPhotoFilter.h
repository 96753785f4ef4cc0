#pragma once
// The photo filter adjustment: its record (colour and density) in role 1, edited in
// KLPhotoFilterWidget, its menu entry in "A&djust" and its jobs over the
// photo filter transformation.

#include "KLWidgetAdjustment.h"

class KLPhotoFilter : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLPhotoFilter();
};
