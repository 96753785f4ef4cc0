/*
 * Holds a list of RGB profiles and the index of the working one for the whole process.
 * InitInstance() has to come first and loads from the given folder; later calls are ignored, even
 * with another folder, until ReleaseInstance(). The mutex guards the reads of the profiles and the
 * use of the index.
 */
#include "VNCMSManager.h"

#include "VNCMSManager_p.h"

namespace
{
VNCMSManager* s_cmsManager = nullptr;
} // namespace

VNCMSManager::VNCMSManager()
    : d(new VNCMSManagerPrivate)
{
}

VNCMSManager::~VNCMSManager()
{
    delete d;
}

void VNCMSManager::InitInstance(const QString& folder)
{
    if (s_cmsManager)
        return;
    s_cmsManager = new VNCMSManager;
    s_cmsManager->d->Load(folder);
}

VNCMSManager* VNCMSManager::GetInstance()
{
    return s_cmsManager;
}

void VNCMSManager::ReleaseInstance()
{
    delete s_cmsManager;
    s_cmsManager = nullptr;
}

int VNCMSManager::GetRGBProfileCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->profiles.size();
}

VNCMSProfile VNCMSManager::GetRGBProfile(int index)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // An index out of range gives a default-constructed profile.
    return d->profiles.value(index);
}

int VNCMSManager::GetWorkingRGBIndex() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->workingIndex;
}

void VNCMSManager::SetWorkingRGBIndex(int index)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (index == d->workingIndex)
            return;
        d->workingIndex = index;
    }
    // Emitted outside the lock, so that listeners may call back.
    emit WorkingRGBIndexChanged(index);
}
