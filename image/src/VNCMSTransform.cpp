#include "VNCMSTransform.h"

#include "KLPixelTypes.h"
#include "VNCMSProfilePrivate.h"
#include "VNCMSTransformPrivate.h"

#include <QtGui/QColor>

VNCMSTransformPrivate::VNCMSTransformPrivate(const VNCMSProfile& sourceProfile, const VNCMSProfile& targetProfile)
    : source(sourceProfile), target(targetProfile)
{
    Build();
}

VNCMSTransformPrivate::~VNCMSTransformPrivate()
{
    if (handle)
        cmsDeleteTransform(handle);
}

void VNCMSTransformPrivate::Build()
{
    if (handle) {
        cmsDeleteTransform(handle);
        handle = nullptr;
    }
    // Profiles with the same description count as the same profile: there is
    // nothing to convert between them.
    const VNCMSProfile::ColorSpace space = source.GetColorSpace();
    if (space != target.GetColorSpace() || space != VNCMSProfile::RGBColorSpace || source == target)
        return;
    // Both sides in the memory order of KLRGBA32i; Little CMS leaves the
    // extra alpha byte alone, so an in-place conversion keeps it.
    handle = cmsCreateTransform(VNCMSProfilePrivate::Handle(source), TYPE_BGRA_8, VNCMSProfilePrivate::Handle(target),
                                TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
}

VNCMSTransform::VNCMSTransform() : d(new VNCMSTransformPrivate) {}

VNCMSTransform::VNCMSTransform(const VNCMSProfile& source, const VNCMSProfile& target)
    : d(new VNCMSTransformPrivate(source, target))
{
}

VNCMSTransform::VNCMSTransform(const VNCMSTransform& other) : d(new VNCMSTransformPrivate(other.d->source, other.d->target))
{
}

VNCMSTransform& VNCMSTransform::operator=(const VNCMSTransform& other)
{
    if (this != &other) {
        d->source = other.d->source;
        d->target = other.d->target;
        d->Build();
    }
    return *this;
}

VNCMSTransform::~VNCMSTransform()
{
    delete d;
}

bool VNCMSTransform::IsEmpty() const
{
    return !d->handle;
}

void VNCMSTransform::operator()(KLRGBA32i& pixel) const
{
    if (d->handle)
        cmsDoTransform(d->handle, &pixel, &pixel, 1);
}

void VNCMSTransform::operator()(QColor& colour) const
{
    if (!d->handle)
        return;
    KLRGBA32i pixel(colour.rgba());
    cmsDoTransform(d->handle, &pixel, &pixel, 1);
    colour.setRgba(pixel);
}
