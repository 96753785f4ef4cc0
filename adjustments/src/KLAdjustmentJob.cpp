#include "KLAdjustmentJob.h"

bool KLAdjustmentJobWork::CanRun(const QImage& image)
{
    // Other formats have rows of another width: the work would run past them.
    switch (image.format())
    {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}
