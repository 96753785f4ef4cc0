#pragma once

#include "VNImageFilesWriteProcessor.h"

#include <QtCore/QByteArray>
#include <QtCore/QReadWriteLock>

class VNImageFilesWriterPrivate
{
public:
    // Guards the current job, the last error and the conversion flag.
    QReadWriteLock jobLock;
    VNImageFilesWriteProcessor* currentJob = nullptr;
    int lastError = 0;
    bool convertUnheldProfile = false;
    QByteArray settings;
    VNImageFilesWriteProcessor::FormatOptions formatOptions;
};
