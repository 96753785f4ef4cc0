#pragma once
// The tile walks of one compositing call: each visits the destination tiles
// that the composed region touches, detaches and write-locks one at a time,
// and hands the kernel rectangles (or rows) that lie inside one tile of every
// image involved. Source and mask tiles are read-locked only while the walk
// is inside them.

#include "KLBlendGeometryPrivate.h"
#include "KLBlendKernels.h"

template <class P, int TW, int TH>
class KLImage;
union KLRGBA32i;

class KLCompositorPrivate
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // geometry must not be empty; opacity is the integer of the call, 1..256.
    KLCompositorPrivate(Image& destination, const KLBlendGeometryPrivate& geometry, unsigned opacity);

    // Tiled source: the region is cut at the source tile boundaries as well.
    void ComposeTiles(const Image& source, TileBlendFunction kernel);
    // QImage source in QImage::Format_ARGB32: one kernel call per destination tile.
    void ComposeImage(const QImage& source, ImageTileBlendFunction kernel);
    // Tiled source through a mask placed on the geometry: rows inside one tile
    // of each of the three images. Pixels without a mask value are composed
    // under the value 255 when outsideVisible is set, left alone otherwise.
    void ComposeMaskedTiles(const Image& source, const Image& mask, KLBlendMaskedRowFunction row,
                            bool outsideVisible);
    // QImage source through a mask: each destination part is cut at the mask
    // tile boundaries; the kernel is told which top-left part has mask values.
    void ComposeMaskedImage(const QImage& source, const Image& mask, MaskedImageTileBlendFunction kernel,
                            bool outsideVisible);

private:
    // Calls visit(tileMemory, part) for every destination tile that the region
    // touches, with the part of the region inside it, row by row.
    template <class Visit>
    void ForEachDestinationTile(Visit visit);

    Image& m_destination;
    const KLBlendGeometryPrivate& m_geometry;
    const unsigned m_opacity;
};
