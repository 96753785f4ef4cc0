#pragma once

#include "VNImageFilesWriteProcessor.h"

#include <QtCore/QByteArray>
#include <QtCore/QReadWriteLock>

class VNImageFilesWriterPrivate
{
public:
    // Guards the current job and the last error.
    QReadWriteLock jobLock;
    VNImageFilesWriteProcessor* currentJob = nullptr;
    int lastError = 0;
    QByteArray settings;
    VNImageFilesWriteProcessor::FormatOptions formatOptions;
};
