#pragma once
// The blend kernels: the loops that apply a blend mode (KLBlendModes.h) to
// pixels held in tiles. Compositing picks one kernel per call by walk, mode
// and preserve-alpha flag, then hands it rectangles (or, with a tiled mask,
// single pixels). A mode without a kernel in a walk gets that walk's
// alpha-writing Source Over kernel, which writes the destination alpha even
// when the preserve-alpha flag is set; with a QImage source and a mask every
// mode but Source Over gets a kernel that does nothing.
//
// Tile memory is 128 x 128 KLRGBA32i pixels, a row every 512 bytes. A QImage
// source must be in QImage::Format_ARGB32: its row y starts at
// constBits() + y * width * 4. Kernels take no locks, keep no state and write
// only the destination tile; the source (and mask) must not overlap it.
//
// The opacity integer reaches every kernel by pointer; it must lie in 0..256,
// as KLBlendOpacity makes it.

#include "image_export.h"

class QImage;
union KLRGBA32i;

// A rectangle of width x height inside one source tile and one destination
// tile; coordinates are inside the tiles (0..127).
typedef void (*TileBlendFunction)(const void* sourceTile, void* destinationTile, int sourceX, int sourceY,
                                  int destinationX, int destinationY, int width, int height,
                                  const unsigned* opacity);

// A rectangle inside one destination tile; the source position is in the whole
// QImage.
typedef void (*ImageTileBlendFunction)(const QImage& source, void* destinationTile, int sourceX, int sourceY,
                                       int destinationX, int destinationY, int width, int height,
                                       const unsigned* opacity);

// One pixel through a tiled mask, whose value is the mask pixel's alpha byte.
// The two reserved words are set to 0 by the caller and ignored.
typedef void (*MaskedPixelBlendFunction)(const void* sourceTile, void* destinationTile, const void* maskTile,
                                         int sourceX, int sourceY, int destinationX, int destinationY, int maskX,
                                         int maskY, int reserved1, int reserved2, const unsigned* opacity);

// A rectangle inside one destination tile whose top-left maskWidth x maskHeight
// pixels have mask values inside maskTile at (maskX, maskY). Pixels beyond
// that part, or the whole rectangle when maskTile is null or the mask size is
// not positive, blend unmasked when outsideVisible is set and stay unchanged
// otherwise.
typedef void (*MaskedImageTileBlendFunction)(const QImage& source, void* destinationTile, int sourceX,
                                             int sourceY, int destinationX, int destinationY, int width,
                                             int height, const unsigned* opacity, const void* maskTile,
                                             int maskX, int maskY, int maskWidth, int maskHeight,
                                             bool outsideVisible);

IMAGE_EXPORT TileBlendFunction GetTileBlendFunction(unsigned mode, bool preserveAlpha);
IMAGE_EXPORT ImageTileBlendFunction GetImageTileBlendFunction(unsigned mode, bool preserveAlpha);
IMAGE_EXPORT MaskedPixelBlendFunction GetMaskedPixelBlendFunction(unsigned mode, bool preserveAlpha);
IMAGE_EXPORT MaskedImageTileBlendFunction GetMaskedImageTileBlendFunction(unsigned mode, bool preserveAlpha);

// The row loops inside the kernels above, for code that holds its pixels in
// contiguous rows of its own. A row of a QImage-source walk follows the rules
// of that walk (which differ from the tiled walk for a few modes).
enum class KLBlendSource
{
    Tile,
    Image
};

typedef void (*KLBlendRowFunction)(const KLRGBA32i* source, KLRGBA32i* destination, int length,
                                   unsigned opacity);
typedef void (*KLBlendMaskedRowFunction)(const KLRGBA32i* source, KLRGBA32i* destination,
                                         const KLRGBA32i* mask, int length, unsigned opacity);

IMAGE_EXPORT KLBlendRowFunction GetBlendRowFunction(KLBlendSource source, unsigned mode, bool preserveAlpha);
IMAGE_EXPORT KLBlendMaskedRowFunction GetMaskedBlendRowFunction(KLBlendSource source, unsigned mode,
                                                                bool preserveAlpha);
