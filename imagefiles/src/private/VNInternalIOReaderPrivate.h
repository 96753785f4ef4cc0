#pragma once

#include "VNCMSProfile.h"
#include "VNImageFilesReader.h"

#include <QtCore/QReadWriteLock>

class VNInternalReadProcessor;

class VNInternalIOReaderPrivate
{
public:
    // Guards the running job, the last error, the warning and the working
    // profile.
    QReadWriteLock lock;
    VNInternalReadProcessor* job = nullptr;
    int lastError = 0;
    QString readWarning;
    VNCMSProfile workingProfile;
    // The raster reader whose colour profile decision this reader takes too;
    // it holds the same working profile.
    VNImageFilesReader profileChoice;
};
