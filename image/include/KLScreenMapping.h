#pragma once
// The mapping between document pixels and the scaled pixels of a view.
//
// A picture of w x h source pixels shown at W x H scaled pixels: scaled column
// x shows source column floor(x * w / W), scaled row y source row
// floor(y * h / H); document pixel (x, y) covers the scaled pixels from
// floor(x * W / w) to floor((x + 1) * W / w) - 1. All of it in 64-bit integers
// with floor division, so negative coordinates map as any other. The
// viewport's screens and the previews that show what they will show use it.

#include "image_export.h"

#include <QtCore/QRect>
#include <QtCore/QSize>

namespace KLScreenMapping
{
IMAGE_EXPORT qint64 FloorDivide(qint64 value, qint64 divisor);
// trunc(size * scale + 0.5) in each direction.
IMAGE_EXPORT QSize ScaledSize(const QSize& documentSize, double scale);
// The source line that scaled line `scaled` of a picture of `size` lines shown
// at `scaledSize` lines shows.
IMAGE_EXPORT qint64 SourceOf(qint64 scaled, qint64 size, qint64 scaledSize);
// How many document pixels an update grows by on each side: trunc(1 / scale).
IMAGE_EXPORT int Growth(double scale);
// The scaled rectangle that a document rectangle covers.
IMAGE_EXPORT QRect ToScaled(const QRect& documentRect, const QSize& documentSize, const QSize& scaledSize);
} // namespace KLScreenMapping
