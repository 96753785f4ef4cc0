#pragma once
// The tap walk shared by KLImageConvolution and KLImageConvoluteAlpha.
//
// A kernel of width x height doubles, stored row after row, is applied
// mirrored (a true convolution) and centred on element (width / 2, height / 2):
// output pixel (x, y) takes, for ky = 0 .. height - 1 and inside it
// kx = 0 .. width - 1, the source pixel at column x + width / 2 - kx and row
// y + height / 2 - ky times element ky * width + kx. Taps outside the image
// either repeat the edge pixels or are skipped (weights never renormalised).
//
// Every output pixel receives its taps in that storage order, so sums that
// round after each tap (single-precision ones) come out the same as a
// straightforward per-pixel loop.

#include "KLBlockTransfer.h"
#include "KLImage"

#include <QtGui/QImage>

#include <algorithm>
#include <vector>

namespace KLConvolutionTaps
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

enum class Edges
{
    Repeat,
    Skip
};

struct Kernel
{
    const double* weights;
    int width;
    int height;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    // Source rows that output row y reads: y - Before() .. y + After().
    int After() const { return height / 2; }
    int Before() const { return height - 1 - height / 2; }
};

// Sums of the channels first .. first + Channels - 1 of every pixel of one
// output row, Channels sums a pixel. row(sy) gives source row sy (whole
// width) for any sy inside the image.
template <int Channels, class Sum, class SourceRow>
void SumRow(const Kernel& kernel, Edges edges, int first, int width, int height, int y, SourceRow row,
            std::vector<Sum>& sums)
{
    sums.assign(size_t(width) * Channels, Sum(0));
    auto add = [&](Sum& sum, quint8 value, double weight) { sum = Sum(double(sum) + value * weight); };
    for (int ky = 0; ky < kernel.height; ++ky)
    {
        int sy = y + kernel.After() - ky;
        if (sy < 0 || sy >= height)
        {
            if (edges == Edges::Skip)
                continue;
            sy = std::clamp(sy, 0, height - 1);
        }
        const quint8* source = row(sy) + first;
        for (int kx = 0; kx < kernel.width; ++kx)
        {
            const double weight = kernel.weights[ky * kernel.width + kx];
            const int shift = kernel.width / 2 - kx;
            // Columns whose tap lies inside the image: inside .. outside - 1.
            const int inside = std::clamp(-shift, 0, width);
            const int outside = std::clamp(width - shift, inside, width);
            // Adds pixel, advancing by step bytes, to the columns from .. to - 1.
            auto run = [&](int from, int to, const quint8* pixel, int step) {
                for (Sum* sum = sums.data() + size_t(from) * Channels; from < to; ++from, pixel += step)
                    for (int c = 0; c < Channels; ++c)
                        add(*sum++, pixel[c], weight);
            };
            if (inside < outside)
                run(inside, outside, source + (inside + shift) * 4, 4);
            if (edges == Edges::Repeat)
            {
                run(0, inside, source, 0);
                run(outside, width, source + (width - 1) * 4, 0);
            }
        }
    }
}

// Convolves the whole tiled image in place, reading from an unchanged copy a
// band of 128 output rows at a time. finish(sums, out, width) turns the sums
// of one row into its pixels.
template <int Channels, class Sum, class Finish>
void ConvolveTiled(RGBAImage& image, const Kernel& kernel, Edges edges, int first, Finish finish)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (kernel.IsEmpty() || image.IsEmpty())
        return;
    const RGBAImage source(image);
    std::vector<Sum> sums;
    std::vector<quint32> rows;
    std::vector<quint32> out;
    for (int top = 0; top < height; top += 128)
    {
        const int bottom = std::min(height, top + 128) - 1;
        const int readTop = std::max(0, top - kernel.Before());
        const int readBottom = std::min(height - 1, bottom + kernel.After());
        rows.resize(size_t(readBottom - readTop + 1) * size_t(width));
        out.resize(size_t(bottom - top + 1) * size_t(width));
        KLBlockTransfer::Read(source, QRect(QPoint(0, readTop), QPoint(width - 1, readBottom)), false, rows.data());
        auto row = [&](int sy) {
            return reinterpret_cast<const quint8*>(rows.data() + size_t(sy - readTop) * size_t(width));
        };
        for (int y = top; y <= bottom; ++y)
        {
            SumRow<Channels>(kernel, edges, first, width, height, y, row, sums);
            finish(sums.data(), out.data() + size_t(y - top) * size_t(width), width);
        }
        KLBlockTransfer::Write(image, QRect(QPoint(0, top), QPoint(width - 1, bottom)), false, out.data());
    }
}

// The same over a QImage read in QImage::Format_ARGB32, for a kernel that is
// not empty: store(y, sums) takes the sums of output row y.
template <int Channels, class Sum, class Store>
void ConvolveQImage(const QImage& source, const Kernel& kernel, Edges edges, int first, Store store)
{
    auto row = [&](int sy) { return source.constScanLine(sy); };
    std::vector<Sum> sums;
    for (int y = 0; y < source.height(); ++y)
    {
        SumRow<Channels>(kernel, edges, first, source.width(), source.height(), y, row, sums);
        store(y, sums.data());
    }
}
} // namespace KLConvolutionTaps
