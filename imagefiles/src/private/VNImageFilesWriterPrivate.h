#pragma once

#include "VNImageFilesWriteProcessor.h"

#include <QtCore/QByteArray>
#include <QtCore/QReadWriteLock>

#include <atomic>

class VNImageFilesWriterPrivate
{
public:
    // Guards the current job and the updates of the last error.
    QReadWriteLock jobLock;
    VNImageFilesWriteProcessor* currentJob = nullptr;
    // Read without the lock.
    std::atomic<int> lastError{0};
    QByteArray settings;
    VNImageFilesWriteProcessor::FormatOptions formatOptions;
};
