#pragma once

#include "VNCMSTransformPrivate.h"

// The two Little CMS transforms of a profile transform, held directly so that
// whole rows go through one call each. Declared in this order, the inverse is
// destroyed before the forward transform.
class KLRGBA32ColorProfileTransformPrivate
{
public:
    KLRGBA32ColorProfileTransformPrivate(const VNCMSProfile& from, const VNCMSProfile& to);

    // Rebuilds both transforms from the profiles of other.
    void CopyFrom(const KLRGBA32ColorProfileTransformPrivate& other);

    VNCMSTransformPrivate forward;
    VNCMSTransformPrivate inverse;
};
