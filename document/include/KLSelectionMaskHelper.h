#pragma once
// Pixels taken out of a document through its selection, and the scans that
// find bounding rectangles in masks and images.

#include "document_export.h"

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QRect>

class DOCUMENT_EXPORT KLSelectionMaskHelper
{
public:
    // The bounding rectangle of the pixels whose alpha is not 0, in the mask's
    // coordinates; the null rectangle when there is none.
    static QRect GetSelectionBoundRect(const KLImage<KLRGBA32i, 128, 128>& mask);
};
