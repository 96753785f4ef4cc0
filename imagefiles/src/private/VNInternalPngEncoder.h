#pragma once
// PNG streams written in memory: 8 bits a sample, adaptive row filters. The
// native format's streams take the smallest of grey, RGB and RGBA that keeps
// every pixel and zlib level 6; the general writer's PNG files take the
// colour type and level of their options. The rows are cut into strips that
// are filtered and deflated on the global thread pool at once; each strip
// starts from the last 32 KiB of the one before as its dictionary and ends on
// a flush, so the strips join into one valid zlib stream.

#include <QtCore/QByteArray>

#include <functional>

namespace VNInternalPngEncoder
{
struct Options
{
    // -1: the smallest of grey, RGB and RGBA that keeps every pixel; 2: RGB,
    // alpha dropped; 6: RGB and alpha.
    int colourType = -1;
    // zlib level, 0 .. 9.
    int level = 6;
    // An ICC profile, written as the iCCP chunk when not empty.
    QByteArray iccProfile;
};

// pixels: height rows of stride bytes, each width pixels of bytes blue,
// green, red, alpha. isCancelled is asked before each strip; stripDone gets
// the per cent of strips deflated so far, on the calling thread. False when
// cancelled; the bytes are then incomplete.
bool Encode(const uchar* pixels, int width, int height, int stride, QByteArray& png,
            const Options& options = Options(), const std::function<bool()>& isCancelled = nullptr,
            const std::function<void(int)>& stripDone = nullptr);
} // namespace VNInternalPngEncoder
