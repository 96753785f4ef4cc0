#include "KLImageConvoluteAlpha.h"

#include "KLBlockTransfer.h"
#include "KLConvolutionTaps.h"
#include "KLParallelFor.h"
#include "KLPixelLoopCopies.h"
#include "KLStraightImage.h"

#include <algorithm>
#include <vector>

namespace
{
using namespace KLConvolutionTaps;
constexpr int AlphaByte = 3;
constexpr int kBandRows = 128;

// Black with the alpha of the sum (a sum that is not a number gives 0).
quint32 BlackWithAlpha(float sum)
{
    if (!(sum > 0.0f))
        return 0u;
    return sum >= 255.0f ? 0xFF000000u : quint32(sum) << 24;
}

void Finish(const float* sums, quint32* out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = BlackWithAlpha(sums[x]);
}

// The kernel's reach around an output pixel: columns x - Left() .. x +
// Right(), rows y - Before() .. y + After().
int Left(const Kernel& kernel)
{
    return kernel.width - 1 - kernel.width / 2;
}

int Right(const Kernel& kernel)
{
    return kernel.width / 2;
}

// The sum of a pixel whose every tap lies inside the image and reads value,
// for each value: taken tap after tap in the kernel's order as SumRow takes
// it, so that such a pixel needs no taps of its own.
std::vector<float> UniformSums(const Kernel& kernel)
{
    std::vector<float> sums(256);
    for (int value = 0; value < 256; ++value)
    {
        float sum = 0.0f;
        for (int tap = 0; tap < kernel.width * kernel.height; ++tap)
            sum = float(double(sum) + double(float(value)) * kernel.weights[tap]);
        sums[size_t(value)] = sum;
    }
    return sums;
}

// A plane of the alpha values of source rows planeTop and down, width
// values a row, with for each value whether the kernel's row of taps around
// it (Left() before, Right() after) lies inside the row and reads it alone.
struct AlphaPlane
{
    int width;
    int top;
    std::vector<float> alpha;
    std::vector<quint8> flat;

    const float* Row(int y) const { return alpha.data() + size_t(y - top) * size_t(width); }
    const quint8* Flat(int y) const { return flat.data() + size_t(y - top) * size_t(width); }
};

void MarkFlat(AlphaPlane& plane, const Kernel& kernel)
{
    const int width = plane.width;
    const int rows = int(plane.alpha.size() / size_t(width));
    plane.flat.assign(plane.alpha.size(), 0);
    // run[x]: how many values from x on equal the one at x.
    std::vector<int> run(size_t(width) + 1, 0);
    for (int r = 0; r < rows; ++r)
    {
        const float* alpha = plane.alpha.data() + size_t(r) * size_t(width);
        quint8* flat = plane.flat.data() + size_t(r) * size_t(width);
        for (int x = width - 1; x >= 0; --x)
            run[size_t(x)] = x + 1 < width && alpha[x + 1] == alpha[x] ? run[size_t(x) + 1] + 1 : 1;
        for (int x = Left(kernel); x + Right(kernel) < width; ++x)
            flat[x] = run[size_t(x - Left(kernel))] >= kernel.width ? 1 : 0;
    }
}

// Adds every tap to the sums of the columns from .. to - 1 of output row y,
// as SumRow does: tap after tap, each over the stretch of the row it reaches,
// so that the loop over the row vectorises while every sum still takes its
// taps in the kernel's order, rounded after each (this file is built without
// fused multiply-adds). A pixel loop (KLPixelLoopCopies.h).
struct SumAlphaStretch
{
    static void Run(const Kernel& kernel, int height, int y, const AlphaPlane& plane, int from, int to, float* sums)
    {
        std::fill(sums + from, sums + to, 0.0f);
        for (int ky = 0; ky < kernel.height; ++ky)
        {
            const int sy = y + kernel.After() - ky;
            if (sy < 0 || sy >= height)
                continue;
            const float* source = plane.Row(sy);
            for (int kx = 0; kx < kernel.width; ++kx)
            {
                const double weight = kernel.weights[ky * kernel.width + kx];
                const int shift = kernel.width / 2 - kx;
                const int inside = std::clamp(-shift, from, to);
                const int outside = std::clamp(plane.width - shift, inside, to);
                const float* in = source + shift;
                for (int x = inside; x < outside; ++x)
                    sums[x] = float(double(sums[x]) + double(in[x]) * weight);
            }
        }
    }
};

// The sums of output row y. A pixel whose taps all lie inside the image and
// read one value takes that value's uniform sum; the stretches between such
// pixels are summed tap by tap.
void SumAlphaRow(const Kernel& kernel, int height, int y, const AlphaPlane& plane, const std::vector<float>& uniform,
                 std::vector<quint8>& flat, float* sums)
{
    const int width = plane.width;
    std::fill(flat.begin(), flat.end(), 0);
    if (y - kernel.Before() >= 0 && y + kernel.After() < height)
    {
        const float* centre = plane.Row(y);
        std::copy(plane.Flat(y), plane.Flat(y) + width, flat.begin());
        for (int sy = y - kernel.Before(); sy <= y + kernel.After(); ++sy)
        {
            const float* alpha = plane.Row(sy);
            const quint8* rowFlat = plane.Flat(sy);
            for (int x = 0; x < width; ++x)
                flat[size_t(x)] &= quint8(rowFlat[x] & (alpha[x] == centre[x]));
        }
        for (int x = 0; x < width; ++x)
            if (flat[size_t(x)])
                sums[x] = uniform[size_t(centre[x])];
    }
    for (int x = 0; x < width;)
    {
        if (flat[size_t(x)])
        {
            ++x;
            continue;
        }
        int end = x + 1;
        while (end < width && !flat[size_t(end)])
            ++end;
        KLPixelLoopCopies::Run<SumAlphaStretch>(kernel, height, y, plane, x, end, sums);
        x = end;
    }
}
} // namespace

void KLImageConvoluteAlpha::operator()(KLImage<KLRGBA32i, 128, 128>& image) const
{
    const Kernel kernel{m_kernel, m_width, m_height};
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (kernel.IsEmpty() || image.IsEmpty())
        return;
    // Read from an unchanged copy: every band of output rows on the pool
    // reads the rows around it there and writes its own rows only.
    const RGBAImage source(image);
    const std::vector<float> uniform = UniformSums(kernel);
    KLParallelFor((height + kBandRows - 1) / kBandRows, [&](int band) {
        const int top = band * kBandRows;
        const int bottom = std::min(height, top + kBandRows) - 1;
        const int readTop = std::max(0, top - kernel.Before());
        const int readBottom = std::min(height - 1, bottom + kernel.After());
        std::vector<quint32> pixels(size_t(readBottom - readTop + 1) * size_t(width));
        KLBlockTransfer::Read(source, QRect(QPoint(0, readTop), QPoint(width - 1, readBottom)), false, pixels.data());
        AlphaPlane plane{width, readTop, std::vector<float>(pixels.size()), {}};
        std::transform(pixels.begin(), pixels.end(), plane.alpha.begin(), [](quint32 p) { return float(p >> 24); });
        MarkFlat(plane, kernel);
        std::vector<float> sums(static_cast<size_t>(width));
        std::vector<quint8> flat(static_cast<size_t>(width));
        for (int y = top; y <= bottom; ++y)
        {
            SumAlphaRow(kernel, height, y, plane, uniform, flat, sums.data());
            Finish(sums.data(), pixels.data() + size_t(y - top) * size_t(width), width);
        }
        KLBlockTransfer::Write(image, QRect(QPoint(0, top), QPoint(width - 1, bottom)), false, pixels.data());
    });
}

void KLImageConvoluteAlpha::operator()(QImage& image) const
{
    const Kernel kernel{m_kernel, m_width, m_height};
    if (kernel.IsEmpty())
        return;
    image = KLStraightImage(image);
    const QImage source = image;
    ConvolveQImage<1, float>(source, kernel, Edges::Skip, AlphaByte, [&](int y, const float* sums) {
        Finish(sums, reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
    });
}
