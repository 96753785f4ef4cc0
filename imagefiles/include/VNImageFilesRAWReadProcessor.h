#pragma once
// Camera raw development through LibRaw, and the two reads that serve the raw
// reader without a development: the EXIF list and the image size. Each uses a
// LibRaw decoder of its own, so both may run beside any development.

#include "VNEXIFElement.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>

// The EXIF list of the raw file's JPEG preview; empty when the file cannot be
// opened, has no JPEG preview or the preview has no EXIF data.
QList<VNEXIFElement> ReadRawExif(const QString& fileName);
// The picture's size in the sensor's orientation (not swapped for a camera
// turned a quarter turn); (-1, -1) when the file cannot be opened.
QSize ReadRawImageSize(const QString& fileName);
