#pragma once

#include "KLBatchOutputSettings.h"

#include <QtCore/QSharedPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

class KLStyleProxy;

class KLBatchPreviewPrivate
{
public:
    // What the widget paints; null until a rendering arrives.
    QSharedPointer<QImage> shownPicture;
    QString inputPath;
    KLStyleProxy* styleProxy = nullptr;
    KLBatchOutputSettings::Transformation transformation;
    KLBatchOutputSettings::Crop crop;
};
