#pragma once
// Plain JPEG files decoded with the JPEG library straight into rows of bytes
// blue, green, red, alpha: the samples that ImageMagick's coder decodes from
// the same file with the same scale, without its 16-bit pixel cache in
// between. Plain is eight-bit YCbCr without a colour profile, so that no
// conversion follows the decode; anything else, a progressive file of very
// many scans, and any file the library warns about or fails on, is left to
// ImageMagick, whose words then report the damage.

#include <QtCore/QtGlobal>

#include <cstddef>
#include <functional>

namespace VNImageFilesJpegDecoder
{
enum class Result
{
    Decoded,
    // Not plain, damaged or refused by the library: nothing useful was
    // decoded.
    NotDecoded,
    // start or band asked to stop.
    Stopped
};

// Decodes the size bytes at the scale 1 / denominator (libjpeg takes the
// nearest multiple of 1/8 at or above it). start(width, height) is called
// once with the decoded size and may refuse it; band(first, rows, bytes)
// then takes each band of bandRows rows (fewer in the last), width pixels a
// row back to back, its bytes valid during the call; false stops.
Result Decode(const uchar* bytes, size_t size, unsigned denominator, int bandRows,
              const std::function<bool(int width, int height)>& start,
              const std::function<bool(int first, int rows, const uchar* bgra)>& band);
} // namespace VNImageFilesJpegDecoder
