#pragma once

#include "VNCMSProfile.h"

#include <lcms2.h>

#include <memory>

// Owns one Little CMS profile handle, or none; shared by every VNCMSProfile
// copy of one loaded profile.
class VNCMSProfileHolder
{
public:
    VNCMSProfileHolder() = default;
    VNCMSProfileHolder(const VNCMSProfileHolder&) = delete;
    VNCMSProfileHolder& operator=(const VNCMSProfileHolder&) = delete;
    ~VNCMSProfileHolder() { Reset(nullptr); }

    cmsHPROFILE Handle() const { return m_handle; }
    // Closes the current handle, if any, and keeps the given one.
    void Reset(cmsHPROFILE handle)
    {
        if (m_handle)
            cmsCloseProfile(m_handle);
        m_handle = handle;
    }

private:
    cmsHPROFILE m_handle = nullptr;
};

class VNCMSProfilePrivate
{
public:
    // The handle of a profile, null when it is empty; for the code of this
    // library that hands profiles to Little CMS.
    static cmsHPROFILE Handle(const VNCMSProfile& profile);

    // std::shared_ptr counts atomically, so copies may live on several threads.
    std::shared_ptr<VNCMSProfileHolder> holder;
};
