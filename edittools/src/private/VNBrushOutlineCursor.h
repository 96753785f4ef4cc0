#pragma once
// The brush outline cursor: a black outline with a white inner edge in a
// bitmap rounded up to a power of two, and the two fixed cursors used for
// very small and very large brushes.

#include <QtCore/QSize>
#include <QtGui/QCursor>
#include <QtGui/QPainterPath>

namespace VNBrushOutlineCursor
{
// 16 for sides up to 16, else the smallest power of two at or above the side
// up to 524288; larger sides stay as they are.
int BitmapSide(int side);
// Rings and a cross in a 512 x 512 bitmap, hot spot in the middle.
QCursor MakeTargetCursor();
// The pick picture, hot spot (7, 7).
QCursor MakeSmallCursor();
// The outline of shape at scale (already divided by the pixel ratio); the
// arrow for an empty shape, small under 6 x 6, target above 1024 x 1024.
QCursor Make(const QPainterPath& shape, double scale, const QSize& maxSize, const QCursor& small,
             const QCursor& target);
} // namespace VNBrushOutlineCursor
