#pragma once
// The facet of a brush whose tip is made from a picture.

#include "pluginbase_export.h"

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QImage;
QT_END_NAMESPACE

class PLUGINBASE_EXPORT IPixmapBrush
{
public:
    // Makes the tip from the picture.
    virtual void SetImage(const QImage& image) = 0;

protected:
    IPixmapBrush() = default;
    IPixmapBrush(const IPixmapBrush&) = default;
    IPixmapBrush& operator=(const IPixmapBrush&) = default;
    virtual ~IPixmapBrush();
};
