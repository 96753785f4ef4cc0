#pragma once
// PNG streams written in memory: 8 bits a sample, adaptive row filters. The
// native format's streams take the smallest of grey, RGB and RGBA that keeps
// every pixel and compression level 6; the general writer's PNG files take
// the colour type and level of their options. The rows are cut into strips
// that are read, filtered and deflated on the global thread pool, each on its
// own; every strip but the last is left open, so that the strips join into
// one valid zlib stream.

#include <QtCore/QByteArray>

#include <functional>
#include <memory>

namespace VNInternalPngEncoder
{
struct Options
{
    // -1: the smallest of grey, RGB and RGBA that keeps every pixel; 2: RGB,
    // alpha dropped; 6: RGB and alpha.
    int colourType = -1;
    // Compression level, 0 .. 9, as zlib counts them.
    int level = 6;
    // An ICC profile, written as the iCCP chunk when not empty.
    QByteArray iccProfile;
};

// Copies rows first .. last - 1 of the picture into out, each its width
// pixels of bytes blue, green, red, alpha, back to back. It is called on
// several pool threads at once, for different rows; an exception fails the
// encoding.
using RowSource = std::function<void(int first, int last, uchar* out)>;

// One picture's encoding. It starts on the pool when made, so that the
// encodings of several pictures run at once; Finish waits for it. The row
// source and isCancelled are called until Finish returns or the job is
// destroyed, which also waits for the work already begun.
class Job
{
public:
    Job(RowSource rows, int width, int height, const Options& options = Options(),
        std::function<bool()> isCancelled = nullptr);
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // The stream, once every strip is deflated; stripDone gets the per cent
    // of strips joined so far, on the calling thread. False when the picture
    // is empty, the encoding failed or it was cancelled; png is then empty.
    bool Finish(QByteArray& png, const std::function<void(int)>& stripDone = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// pixels: height rows of stride bytes, each width pixels of bytes blue,
// green, red, alpha; encoded by a Job at once.
bool Encode(const uchar* pixels, int width, int height, int stride, QByteArray& png,
            const Options& options = Options(), const std::function<bool()>& isCancelled = nullptr,
            const std::function<void(int)>& stripDone = nullptr);
} // namespace VNInternalPngEncoder
