#pragma once
// The pixels of a TIFF file's first picture as libtiff decodes them, for
// every layout that libtiff's decoders take: ImageMagick's coder gets the
// colours of many layouts wrong without a word (old-style JPEG, planes of
// grey and alpha apart, JPEG data with alpha) and refuses others that
// libtiff reads (JPEG tiles of CMYK inks). Grey, RGB and CMYK samples of 8,
// 16 or 32 bits come as the file stores them, in any compression, strips
// or tiles, planes together or apart; the layouts libtiff turns into RGB
// (palette, min-is-white, fewer than 8 bits, YCbCr, old-style JPEG, CIE
// L*a*b*) come as its RGBA interface gives them, 8 bits a channel, except
// that an unassociated alpha is not multiplied into the colours. The rows
// come in the order the file stores them.

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstddef>
#include <functional>

namespace VNImageFilesTiffDecode
{
// How the samples of every band lie: pixel by pixel, row by row, each pixel
// the channels named as ImageMagick's import names them ("I", "IA", "RGB",
// "RGBA", "CMYK", "CMYKA", or "RGBP" with a byte of no meaning after the
// colours), each channel an unsigned integer of `bytes`
// bytes (1, 2 or 4) in the machine's byte order whose whole range spans
// none to full.
struct Samples
{
    const char* channels = "RGBA";
    int bytes = 1;
    // Whether the colours are stored multiplied by the alpha.
    bool associated = false;
};

// A warning libtiff gave: the module that raised it and its message.
struct Warning
{
    QString module;
    QString message;
};

enum class Outcome
{
    // The layout is none that libtiff's decoders take; ImageMagick's coder
    // decodes it.
    Declined,
    Decoded,
    // A band asked to stop (the read was cancelled).
    Stopped,
    // libtiff refused the picture or could not decode it whole.
    Failed
};

struct Result
{
    Outcome outcome = Outcome::Declined;
    // Why it failed: libtiff's first error, or the refusal of its decoders.
    QString fault;
    // Every warning of the decode, in the order libtiff gave them.
    QList<Warning> warnings;
};

// Told the picture's size and how its samples lie before the first band;
// false stops the decode.
using Begin = std::function<bool(quint32 width, quint32 height, const Samples& samples)>;
// Given rows first .. first + rows - 1, top row first; false stops the
// decode.
using Band = std::function<bool(quint32 first, quint32 rows, const void* samples)>;

// Decodes the picture of the first directory band by band. A layout whose
// colours ImageMagick's coder is known to get wrong (YCbCr with subsampled
// chroma outside JPEG data, min-is-white grey of 2 or 4 bits) fails rather
// than being declined when libtiff cannot decode it either.
Result Decode(const unsigned char* bytes, size_t size, const Begin& begin, const Band& band);
} // namespace VNImageFilesTiffDecode
