#pragma once
// PNG streams of the native format, written in memory: 8 bits a sample, the
// smallest of grey, RGB and RGBA that keeps every pixel, adaptive row
// filters and zlib level 6. The rows are cut into strips that are filtered
// and deflated on the global thread pool at once; each strip starts from the
// last 32 KiB of the one before as its dictionary and ends on a flush, so
// the strips join into one valid zlib stream.

#include <QtCore/QByteArray>

#include <functional>

namespace VNInternalPngEncoder
{
// pixels: height rows of stride bytes, each width pixels of bytes blue,
// green, red, alpha. isCancelled is asked before each strip; stripDone gets
// the per cent of strips deflated so far, on the calling thread. False when
// cancelled; the bytes are then incomplete.
bool Encode(const uchar* pixels, int width, int height, int stride, QByteArray& png,
            const std::function<bool()>& isCancelled = nullptr, const std::function<void(int)>& stripDone = nullptr);
} // namespace VNInternalPngEncoder
