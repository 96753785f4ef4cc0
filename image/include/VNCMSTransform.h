#pragma once
// Converts KLRGBA32i pixels or QColors in place from one RGB profile to
// another (perceptual intent). The transform stays empty, and the call
// operators change nothing, unless both profiles are RGB and their
// descriptions differ.

#include "image_export.h"

class QColor;
class VNCMSProfile;
class VNCMSTransformPrivate;
union KLRGBA32i;

class IMAGE_EXPORT VNCMSTransform
{
public:
    VNCMSTransform();
    VNCMSTransform(const VNCMSProfile& source, const VNCMSProfile& target);
    // Copies share the profiles and build a transform of their own.
    VNCMSTransform(const VNCMSTransform& other);
    VNCMSTransform& operator=(const VNCMSTransform& other);
    ~VNCMSTransform();

    bool IsEmpty() const;

    // The alpha byte keeps its value.
    void operator()(KLRGBA32i& pixel) const;
    void operator()(QColor& colour) const;

private:
    VNCMSTransformPrivate* d;
};
