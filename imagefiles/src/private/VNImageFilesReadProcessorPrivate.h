#pragma once

#include "VNImageFilesReadProcessor.h"

#include <Magick++.h>

#include <QtCore/QReadWriteLock>

#include <functional>

class VNProgressProxy;

class VNImageFilesReadProcessorPrivate
{
public:
    // Runs one job with its proxy: exceptions that escape the job (memory,
    // tile store, anything unexpected) are logged and give status 256; the
    // monitors are taken off the magick image when the job ends.
    void RunJob(const std::function<void(VNProgressProxy&)>& job);
    bool IsCancelled() const;

    QObject* owner = nullptr;
    VNImageFilesReadProcessor::Image image;
    QImage thumbnail;
    QString fileName;
    int status = 0;
    QString damage;
    mutable QReadWriteLock lock;
    bool cancelled = false;
    Magick::Image magick;
    VNCMSProfile imageProfile;
    QList<VNEXIFElement> imageExif;
};
