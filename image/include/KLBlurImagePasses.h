#pragma once
// The two running-sum box-blur passes of the drop shadows: BlurImageRows walks
// the rows of a rectangle, BlurImageColumns its columns. Each output pixel is
// what the accumulator makes of the 2r + 1 pixels centred on it along the
// line, the image's edge pixels repeating beyond its edges; pixels outside the
// rectangle take part but keep their values. The output pixels start as 0,
// so an accumulator that writes the alpha alone leaves blue, green and red at
// 0. The cost per pixel does not grow with the radius.
//
// Usage: BlurImageRows<KLAlphaBlurAccumulator>(r, KLAlphaBlurAccumulator(r))(image, QRect());

#include "KLBlurAccumulators.h"
#include "KLImage"

#include <QtCore/QRect>

#include <algorithm>
#include <vector>

template <class Accumulator, bool AlongColumns>
class KLBlurImagePass
{
public:
    KLBlurImagePass(int radius, const Accumulator& accumulator)
        : m_radius(KLBlurWindow::BoundedRadius(radius))
        , m_accumulator(accumulator)
    {
    }

    // A null rectangle stands for the whole image.
    void operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect) const
    {
        const QRect bounds = image.GetRect();
        const QRect area = (rect.isNull() ? bounds : rect).intersected(bounds);
        if (area.isEmpty())
            return;
        // Along the line: "first" and "last" are the columns of a row pass or
        // the rows of a column pass; "length" is the image's extent that way.
        const int first = AlongColumns ? area.top() : area.left();
        const int last = AlongColumns ? area.bottom() : area.right();
        const int lineFrom = AlongColumns ? area.left() : area.top();
        const int lineTo = AlongColumns ? area.right() : area.bottom();
        const int length = AlongColumns ? image.GetHeight() : image.GetWidth();
        const int r = m_radius;
        const int readFrom = std::max(0, first - r - 1);
        const int readTo = std::min(length - 1, last + r);
        std::vector<KLRGBA32i> input(size_t(readTo - readFrom + 1));
        std::vector<KLRGBA32i> output(size_t(last - first + 1));
        const unsigned inputBytes = unsigned(input.size() * sizeof(KLRGBA32i));
        const unsigned outputBytes = unsigned(output.size() * sizeof(KLRGBA32i));
        const auto at = [&](int position) -> const KLRGBA32i& {
            return input[size_t(std::clamp(position, readFrom, readTo) - readFrom)];
        };
        Accumulator accumulator = m_accumulator;
        for (int line = lineFrom; line <= lineTo; ++line)
        {
            if (AlongColumns)
                image.GetColumn(unsigned(line), unsigned(readFrom), input.data(), inputBytes);
            else
                image.GetRow(unsigned(line), unsigned(readFrom), input.data(), inputBytes);
            std::fill(output.begin(), output.end(), KLRGBA32i{});
            accumulator.Reset();
            KLBlurWindow::AddClampedSamples(accumulator, at, length - 1, qint64(first) - r - 1, qint64(first) + r - 1,
                                            false);
            for (int position = first; position <= last; ++position)
            {
                accumulator.Subtract(at(std::max(position - r - 1, 0)));
                accumulator.Add(at(std::min(position + r, length - 1)));
                accumulator.Finalize(output[size_t(position - first)]);
            }
            if (AlongColumns)
                image.SetColumn(unsigned(line), unsigned(first), output.data(), outputBytes);
            else
                image.SetRow(unsigned(line), unsigned(first), output.data(), outputBytes);
        }
    }

private:
    int m_radius;
    Accumulator m_accumulator;
};

template <class Accumulator>
class BlurImageRows : public KLBlurImagePass<Accumulator, false>
{
public:
    using KLBlurImagePass<Accumulator, false>::KLBlurImagePass;
};

template <class Accumulator>
class BlurImageColumns : public KLBlurImagePass<Accumulator, true>
{
public:
    using KLBlurImagePass<Accumulator, true>::KLBlurImagePass;
};
