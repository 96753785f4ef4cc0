#pragma once

#include <QtCore/QReadWriteLock>

#include <atomic>

class VNInternalWriteProcessor;

class VNInternalIOWriterPrivate
{
public:
    // Guards the running jobs and the updates of the last error.
    QReadWriteLock lock;
    VNInternalWriteProcessor* imageJob = nullptr;
    VNInternalWriteProcessor* documentJob = nullptr;
    // Read without the lock.
    std::atomic<int> lastError{0};
};
