#pragma once

#include "VNCMSProfile.h"

#include <QtCore/QByteArray>
#include <QtCore/QReadWriteLock>

class VNImageFilesReadProcessor;

class VNImageFilesReaderPrivate
{
public:
    // Guards the running job, the last error and the working profile.
    QReadWriteLock lock;
    VNImageFilesReadProcessor* runningJob = nullptr;
    int lastError = 0;
    QByteArray settings;
    VNCMSProfile workingProfile;
};
