#pragma once
// The arithmetic of the output steps, apart from the images: the output size
// of a restriction and the place of a picture in a crop frame.

#include <QtCore/QPoint>
#include <QtCore/QSize>

namespace KLBatchOutputGeometry
{
// The largest side an output may have.
constexpr double MaxSide = 10000.0;

struct ResizeSize
{
    QSize size;            // the new size; the input size when nothing changes
    bool tooLarge = false; // a side above MaxSide: nothing is resized
};

// The side (0 horizontal, 1 vertical, 4 any) that a side setting means for a
// picture of w by h: the longer (2) and the shorter (3) side are resolved.
int ResolveSide(int side, int width, int height);
// The target size in pixels: size converted from its unit (0 px, 1 cm, 2 mm,
// 3 in) at the resolution in pixels per inch, plus 0.5 and truncated; 1 for
// an unknown unit. Kept as a double so that no huge value is converted.
double SizeInPixels(double size, int unit, int resolution);
// The output size of a w by h picture under a restriction (0 original,
// 1 maximum, 2 minimum, 3 exactly). A side that truncates to 0 becomes 1;
// sides are compared with MaxSide before they become integers.
ResizeSize OutputSize(const QSize& image, int restriction, int side, double size, int unit, int resolution);
// Where a picture's top-left corner lands in a frame: half the difference
// (truncated) for the centre flags, all of it for right or bottom, else 0.
QPoint AlignmentOffset(const QSize& frame, const QSize& picture, int alignment);
} // namespace KLBatchOutputGeometry
