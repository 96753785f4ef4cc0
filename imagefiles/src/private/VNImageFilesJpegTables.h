#pragma once
// The optimised Huffman tables of a baseline JPEG file, built from its
// quantised coefficients on the pool. The library's own statistics pass walks
// every block on the encoding thread before the entropy coding; the counts
// gathered here are the ones it would gather, in parts of the picture at
// once, so the tables and the file stay the same.

#include "VNImageFilesJpegFailure.h"

namespace VNImageFilesJpegTables
{
// Whether the tables of a picture of these settings can be built here: one
// scan without restart markers, each component's blocks visited row by row
// (one component, or full resolution for all).
bool CanBuild(j_compress_ptr info, bool progressive);

// Puts the optimised tables of the picture's coefficients (rows[c] the block
// rows of component c, blocksWide x blocksHigh blocks each) into the table
// slots of the compressor's components, and has the library take them as
// they are rather than gather its own. False, nothing changed, for a
// coefficient outside the range of eight-bit samples: the library's pass
// then reports it.
bool Build(j_compress_ptr info, JBLOCKARRAY const* rows, int blocksWide, int blocksHigh);
} // namespace VNImageFilesJpegTables
