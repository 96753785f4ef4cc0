#pragma once
// A picture as QImage::Format_ARGB32 (straight, not premultiplied) with the
// same pixels on every processor.
//
// Qt's own conversion from a premultiplied format divides each partly
// transparent pixel by its alpha with the processor's reciprocal estimate
// where SSE4.1 is present, and the estimate's low bits differ between
// processor models, so a channel may come out one higher or lower from one
// machine to the next. Here each premultiplied channel is divided back with
// exact integer arithmetic: c * 255 / alpha, rounded half up, and a pixel of
// alpha 0 becomes 0. Pictures that are not premultiplied convert as Qt
// converts them, which is exact.
//
// A null result means the picture was null or its memory could not be had.

#include "image_export.h"

#include <QtGui/QImage>

IMAGE_EXPORT QImage KLStraightImage(const QImage& picture);
