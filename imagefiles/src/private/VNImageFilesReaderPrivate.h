#pragma once

#include "VNCMSProfile.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QReadWriteLock>
#include <QtCore/QString>

class VNImageFilesReadProcessor;

class VNImageFilesReaderPrivate
{
public:
    // Guards the running job, the last error, the read warning and failure, the working
    // profile, the least read size rule and the keep file profile flag.
    QReadWriteLock lock;
    VNImageFilesReadProcessor* runningJob = nullptr;
    int lastError = 0;
    QString readWarning;
    QString readFailure;
    QByteArray settings;
    VNCMSProfile workingProfile;
    QPointer<QObject> leastReadSizeRule;
    bool keepFileProfile = false;
};
