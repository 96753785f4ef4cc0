#pragma once
// What one run of an adjustment processing works on: the pixels, and the
// selection that limits and weights the change.

#include "KLAdjustmentProcessing.h"
#include "KLImage"

#include <QtCore/QPoint>
#include <QtCore/QRect>

struct KLAdjustmentProcessing::JobData
{
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // The pixels to transform: a copy of the caller's image, sharing its tiles
    // until the run writes them.
    Image source;
    // Neither filled nor read; kept so that the record keeps its shape.
    Image spareImage;
    // The selection mask; each pixel's alpha byte is its weight, 0 to 255.
    Image selection;
    // The area to transform in the coordinates of selection; an invalid
    // rectangle (the null one of a new record) means the whole image, with no
    // selection.
    QRect selectionRect;
    // The selection pixel (x, y) lies on the source pixel (x, y) + selectionOffset.
    QPoint selectionOffset;
    int reserved[2] = {0, 0};
};
