#pragma once

#include "VNCMSProfile.h"

#include <lcms2.h>

class VNCMSTransformPrivate
{
public:
    VNCMSTransformPrivate() = default;
    VNCMSTransformPrivate(const VNCMSProfile& sourceProfile, const VNCMSProfile& targetProfile);
    VNCMSTransformPrivate(const VNCMSTransformPrivate&) = delete;
    VNCMSTransformPrivate& operator=(const VNCMSTransformPrivate&) = delete;
    ~VNCMSTransformPrivate();

    // Replaces the transform by one between the current profiles, or none.
    void Build();

    VNCMSProfile source;
    VNCMSProfile target;
    cmsHTRANSFORM handle = nullptr;
};
