#pragma once
// An area of a tiled image split where its tile rows (or tile columns) meet,
// the parts worked on the pool at once (KLParallelFor). Work on one band
// writes only the tiles of that band, so no two threads ever write, or make
// exclusive, the same tile, and the pixels come out as from one pass over
// the whole area.

#include "image_export.h"

#include <QtCore/QRect>

#include <functional>

// work(band) for every band of the area's rows that lies in one tile row of
// tileHeight rows (the first and last band may be shorter); an empty area
// gives no call, an area in one tile row (or one reaching above the image,
// which has no tile rows there) one call on the calling thread.
IMAGE_EXPORT void KLParallelTileRows(const QRect& area, int tileHeight, const std::function<void(const QRect&)>& work);

// As KLParallelTileRows, across the area's columns in tile columns of
// tileWidth (one call for an area reaching left of the image).
IMAGE_EXPORT void KLParallelTileColumns(const QRect& area, int tileWidth,
                                        const std::function<void(const QRect&)>& work);
