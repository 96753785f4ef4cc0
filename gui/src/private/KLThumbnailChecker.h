#pragma once
// Layer and channel rows show thumbnails over one checker background, so
// transparent areas read as such; both prepare the model's picture the same
// way before painting it.

#include <QtGui/QImage>

class KLColorTransformBase;

namespace KLThumbnailChecker
{
// 4 x 4 pixels: white, with the 2 x 2 squares at (0, 0) and (2, 2) grey.
QImage MakeTile();

// The image scaled to size (aspect ignored, smooth), as ARGB32, transformed
// in place when a transform is given, and composed over the tile drawn at
// twice its size (4-pixel squares repeating every 8 pixels).
QImage Compose(const QImage& image, const QSize& size, const KLColorTransformBase* transform, const QImage& tile);
} // namespace KLThumbnailChecker
