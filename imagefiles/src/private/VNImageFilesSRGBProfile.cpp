/*
 * Builds an sRGB profile with Little CMS and passes it on as serialised bytes that a VNCMSProfile
 * loads.
 */
#include "VNImageFilesSRGBProfile.h"

#include <QtCore/QByteArray>

#include <new>

#include <lcms2.h>

VNCMSProfile VNImageFilesSRGBProfile()
{
    cmsHPROFILE built = cmsCreate_sRGBProfile();
    if (!built)
        throw std::bad_alloc();
    cmsUInt32Number size = 0;
    QByteArray bytes;
    // Without a buffer the call only gives the size needed; the second call fills the bytes.
    if (cmsSaveProfileToMem(built, nullptr, &size) && size > 0)
    {
        bytes.resize(int(size));
        if (!cmsSaveProfileToMem(built, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(built);
    VNCMSProfile profile;
    if (bytes.isEmpty() || !profile.Load(bytes.constData(), bytes.size()))
        throw std::bad_alloc();
    return profile;
}
