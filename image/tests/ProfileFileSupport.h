#pragma once
// A colour profile as the bytes of its file under a description of its own,
// for tests that put profiles where the code under test reads them.

#include <QtCore/QByteArray>

#include <lcms2.h>

namespace ProfileFileTest
{
// Takes profile: it is closed once its bytes are made.
inline QByteArray DescribedProfileBytes(cmsHPROFILE profile, const char* description)
{
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}
} // namespace ProfileFileTest
