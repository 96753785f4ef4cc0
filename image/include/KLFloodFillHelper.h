#pragma once
// Flood fill (the region connected to a seed point whose pixels lie within a
// tolerance of the seed's colour, four-neighbour connected) and colour range
// fill (every such pixel, wherever it is), on tiled images and on QImages with
// 32 bits per pixel (ARGB32, its premultiplied form or RGB32).
//
// Every operation returns false only for a seed outside the image, and reports
// through bounds (when not null) the bounding rectangle of the pixels written.
// Tolerances hold one distance per channel, alpha included; a transparent seed
// matches exactly the pixels of alpha 0.

#include "image_export.h"

class QImage;
class QPoint;
class QRect;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

class IMAGE_EXPORT KLFloodFillHelper
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // Fills the image itself. A zero tolerance is the exact fill below. When the
    // tolerance spans every colour, the whole image is filled.
    static bool FloodFill(Image& image, const QPoint& seed, const KLRGBA32i& tolerance, const KLRGBA32i& fill,
                          QRect* bounds);
    // Pixels equal to the seed's colour only. A seed that already has the fill
    // colour changes nothing and reports an empty rectangle (QRect()).
    static bool FloodFill(Image& image, const QPoint& seed, const KLRGBA32i& fill, QRect* bounds);
    static bool FloodFill(QImage& image, const QPoint& seed, const KLRGBA32i& tolerance, const KLRGBA32i& fill,
                          QRect* bounds);
    // Writes fill into mask (at least as large as source) where the region of
    // source lies; other mask pixels keep their values and source is unchanged.
    static bool FloodFill(const Image& source, Image& mask, const QPoint& seed, const KLRGBA32i& tolerance,
                          const KLRGBA32i& fill, QRect* bounds);

    // Destination becomes a two-valued image of source's size: fill where source
    // matches the seed's colour, 0 elsewhere.
    static bool ColorRangeFill(const Image& source, Image& destination, const QPoint& seed,
                               const KLRGBA32i& tolerance, const KLRGBA32i& fill, QRect* bounds);
};
