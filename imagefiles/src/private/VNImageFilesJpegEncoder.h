#pragma once
// JPEG files written with the JPEG library straight from rows of samples that
// the caller makes in bands. The bands are made and taken to quantised DCT
// coefficients on the pool, each by the library's own colour conversion,
// downsampling and DCT; only the entropy coding of the whole picture runs on
// the calling thread. The file is the one the library writes of the same rows
// in one pass.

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

// Empty when profile fits the APP2 markers of one JPEG file; otherwise the
// message that says why it cannot be written.
QString ProfileTooLarge(const QByteArray& profile);

// Encodes a width x height picture into stream. band(n, samples) fills band
// n: rows n * bandRows on (fewer in the last band), each width samples of one
// (grey) or three bytes, back to back. It is called on pool threads, for
// several bands at once and in no set order; false stops the encoding.
// bandRows is a multiple of 16 unless the picture is one band. False when
// stopped, when the profile is too large or the bands do not fit (nothing
// written) or when the library failed (error then holds its message; the
// stream may hold an incomplete file).
bool Encode(FILE* stream, int width, int height, const Settings& settings, int bandRows,
            const std::function<bool(int band, uchar* samples)>& band, QString& error);
} // namespace VNImageFilesJpegEncoder
