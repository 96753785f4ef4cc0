#pragma once
// PNG streams of the native format read straight from the file, row by row,
// without a copy of the stream: 8-bit and smaller samples of any colour type
// become bytes blue, green, red, alpha (alpha 255 without an alpha channel
// or transparency chunk). Streams that carry colour space chunks (gamma,
// chromaticities, ICC profile, sRGB intent), 16-bit samples or interlacing
// are left to ImageMagick, which brings them to sRGB.

#include <QtCore/QString>

#include <functional>

class QIODevice;

namespace VNInternalPngDecoder
{
enum class Result
{
    Decoded,
    // A stream the decoder leaves to ImageMagick; nothing was handed out.
    Unsupported,
    // The size was refused; nothing was handed out.
    Refused,
    // Broken or cut data; error holds libpng's words.
    Failed
};

struct Target
{
    // Asked once the size is known; false refuses the picture.
    std::function<bool(int width, int height)> accept;
    // Each row in turn, width pixels of 4 bytes; false stops the decoding
    // (a cancel), which still counts as decoded.
    std::function<bool(int y, const uchar* bgra)> row;
};

// Reads at most size bytes from the device's position.
Result Decode(QIODevice* device, quint64 size, const Target& target, QString& error);
} // namespace VNInternalPngDecoder
