#pragma once
// JPEG files written with the JPEG library straight from rows of samples that
// the caller hands over in bands, so that the caller can prepare later bands
// on the pool while the encoder consumes earlier ones.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdio>
#include <functional>

namespace VNImageFilesJpegEncoder
{
struct Settings
{
    // 1 .. 100.
    int quality = 75;
    // One grey sample a pixel; otherwise red, green and blue.
    bool grey = false;
    bool progressive = false;
    bool optimizeCoding = false;
    enum Dct
    {
        SlowInteger,
        FastInteger,
        FloatingPoint
    };
    Dct dct = SlowInteger;
    // Written as APP2 "ICC_PROFILE" markers when not empty; at most 255
    // markers of 65519 bytes, a larger profile fails the encoding.
    QByteArray iccProfile;
};

// Encodes a width x height picture into stream. band(n) gives band n: rows
// n * bandRows on (fewer in the last band), each width samples of one (grey)
// or three bytes, back to back; its bytes stay valid until the next call. A
// null band stops the encoding. False when stopped, when the profile is too
// large (nothing written) or when the library failed (error then holds its
// message); the stream then holds an incomplete file.
bool Encode(FILE* stream, int width, int height, const Settings& settings, int bandRows,
            const std::function<const uchar*(int band)>& band, QString& error);
} // namespace VNImageFilesJpegEncoder
