#pragma once
// How the sign and the watermark place an image inside an area of the
// picture: the image is cut where the area is narrower or lower than it (by
// the alignment: left keeps its left part, centre cuts both sides, right keeps
// its right part), put left, centred or right (top, centre, bottom) in the
// area, cut again to the requested rectangle, and blended there with a mode
// and an opacity. An alignment without a horizontal (vertical) bit places as
// left (top), as the settings widgets show it.
//
// Everything is worked out in 64-bit integers, so that margins near the int
// limits and images scaled far beyond the picture are placed without
// overflow. An image scaled by s is made whole only when it is no larger than
// the picture; a larger one is never made: only the part that is drawn is
// scaled out of the original (the same pixels as scaling it whole and
// cutting, up to the rounding of samples that fall exactly on a pixel edge).

#include "KLImage"

#include <QtCore/QRect>
#include <QtCore/QSize>

namespace KLStampPlacement
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// Inclusive corners.
struct Span
{
    qint64 x1 = 0;
    qint64 y1 = 0;
    qint64 x2 = -1;
    qint64 y2 = -1;
};

struct Margins
{
    qint64 left = 0;
    qint64 top = 0;
    qint64 right = 0;
    qint64 bottom = 0;
};

// The factor by which a picture of the size stands for the full picture of
// the reference size: image width / reference width when the reference is at
// least 1 by 1 and differs from the size, else 1.
double ScaleFactor(const QSize& image, const QSize& reference);
// Each margin's int part of m * s + 0.5 (left, top, right, bottom of the
// QRect), limited far inside the 64-bit range.
Margins ScaleMargins(const QRect& margins, double s);
// The size of an image of width by height scaled by s, as QTransform::mapRect
// rounds it (the size itself when s is 1).
void ScaledSize(qint64 width, qint64 height, double s, qint64& scaledWidth, qint64& scaledHeight);

// Where an image of width by height goes in the area: the part of it that is
// drawn (source) and where that part lands (visible, inside rect). False when
// nothing is drawn: an area or image below one pixel, or nothing of it inside
// rect.
bool Place(const Span& area, qint64 width, qint64 height, const QRect& rect, int alignment, Span& source,
           QRect& visible);

// The image scaled by s when the result is no larger than the target (s
// then becomes 1); else the image itself, s unchanged.
Image ScaledWhole(const Image& target, const Image& image, double& s);

// Places the image scaled by s in the area and blends the drawn part onto the
// target with the mode and opacity / 100; for s other than 1 only the drawn
// part is scaled. An image whose scale cannot be applied is placed at its own
// size.
void DrawInArea(Image& target, const Image& image, double s, const Span& area, const QRect& rect, int alignment,
                int mode, int opacity);

// The area of the target within the margins, the image placed there.
void DrawAligned(Image& target, const Image& image, double s, const QRect& rect, int alignment,
                 const Margins& margins, int mode, int opacity);

// The image placed in the centre of each of horizontalCount by
// verticalCount cells (W / count by H / count pixels, the remainder at the
// right and bottom in no cell), within the margins of each cell. Counts
// below 1 draw nothing; counts above 9 are taken as 9, as the settings show
// them.
void DrawTiles(Image& target, const Image& image, double s, const QRect& rect, const Margins& margins, int mode,
               int opacity, int horizontalCount, int verticalCount);
} // namespace KLStampPlacement
