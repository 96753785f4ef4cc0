/*
 * Holds the state of one raw file's read: the lent decoder, the development parameters, and the
 * results as image, thumbnail, status and camera data. OpenAndUnpackRaw comes before DevelopRaw,
 * which needs the unpacked sensor data.
 */
#pragma once

#include "VNImageFilesRAWDecoder.h"
#include "VNImageFilesRAWMappings.h"
#include "VNRAWSettingsRecord.h"

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QReadWriteLock>
#include <QtGui/QImage>

class QObject;
class VNProgressProxy;

class VNImageFilesRAWReadProcessorPrivate
{
public:
    VNImageFilesRAWReadProcessorPrivate(const QString& fileName, QObject* owner);

    bool IsUnpacked() const;
    void OpenAndUnpackRaw();
    void DevelopRaw(const VNImageFilesRAW::Multipliers& asShot);
    // Not const, since cancelLock is not mutable and a const method could not lock it.
    bool IsCancelled();

    VNImageFilesRAWLentDecoder decoder;
    QObject* const owner;
    KLImage<KLRGBA32i, 128, 128> image;
    QImage thumbnail;
    const QString fileName;
    int status = 0;
    // Guards the cancel flag, which other threads set during a run.
    QReadWriteLock cancelLock;
    bool cancelled = false;
    QString vendor;
    QString model;
    double iso = 0.0;
    double aperture = 0.0;
    double shutter = 0.0;
    double focalLength = 0.0;
    // The development parameters.
    VNRAWSettingsRecord settings;
    int mode = 3;
    VNImageFilesRAW::Presets presets;
};
