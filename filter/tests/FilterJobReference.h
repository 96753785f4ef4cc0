/*
 * Each reference clips the requested rectangle, widens it by what its passes read, runs them over
 * a copy of the plane and returns the new plane with the number of progress steps. A word holds
 * four 8-bit channels at shifts 0, 8, 16 and 24, the last being alpha. The results depend on the
 * exact integer rounding and on the order of the passes, so neither can be changed freely. Where
 * the steps depend on how the work is split, the caller passes a function that counts them.
 */
#pragma once
// The filter jobs computed by hand, pixel by pixel on a plane of words
// (FilterTestSupport.h), as the references of the job tests: box blur,
// sharpen, smoothen, diffuse glow, high pass and vignette, each with the
// progress range it announces. A null requested rectangle is the whole image
// (none for the vignette); a rectangle missing the image changes nothing.

#include "FilterTestSupport.h"
#include "KLBlendFunctors.h"
#include "KLFilterProcessingVignette.h"

#include <QtCore/QRect>

#include <algorithm>
#include <cmath>
#include <functional>

namespace FilterJobReference
{
using FilterTest::Plane;

inline int Channel(quint32 word, int shift)
{
    return int(word >> shift & 0xFF);
}

inline QRect Bounds(const Plane& plane)
{
    return QRect(0, 0, plane.width, plane.height);
}

inline QRect Clipped(const Plane& plane, const QRect& rect)
{
    // Any rectangle without a positive width and height counts as the whole image, not just a null
    // one.
    return (rect.isValid() ? rect : Bounds(plane)) & Bounds(plane);
}

inline QRect Grown(const Plane& plane, const QRect& area, int by)
{
    // An empty area must stay empty: a null rectangle grown by 2 would reach from -2 to 1 and
    // change the image's top left corner.
    return area.isEmpty() ? QRect() : area.adjusted(-by, -by, by, by) & Bounds(plane);
}

// Each channel of the pixels of area from a function of the plane as it was
// before the pass, the pixel and the channel's shift; rows (horizontal) or
// columns, so that the neighbours clamp to the image along the pass.
template <class Channel>
Plane Pass(const Plane& plane, const QRect& area, const Channel& channel)
{
    // Within this template Channel is the functor's type and hides the function of that name.
    Plane out = plane;
    for (int y = area.top(); !area.isEmpty() && y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            quint32 word = 0;
            // The mask keeps a value outside 0 to 255 from spilling into the next channel.
            for (int shift = 0; shift < 32; shift += 8)
                word |= quint32(channel(plane, x, y, shift) & 0xFF) << shift;
            out.At(x, y) = word;
        }
    return out;
}

inline quint32 At(const Plane& plane, int x, int y)
{
    // Outside the image the nearest edge pixel repeats: with width 4, x = -2 reads column 0 and x
    // = 5 column 3. The plane must have at least one pixel, or the clamp has no valid range.
    return plane.words[std::clamp(y, 0, plane.height - 1) * plane.width + std::clamp(x, 0, plane.width - 1)];
}

struct Result
{
    Plane plane;
    int range = 0;
};

inline Result BoxBlur(Plane plane, const QRect& rect, int r)
{
    const QRect a = Grown(plane, Clipped(plane, rect), r);
    // The column pass over a reads r rows beyond it, and these must have had their row pass. For a
    // 4x4 rectangle at (8, 8) in a 20x20 image and r = 2, a is 8x8 and h is 12x12, so the range is
    // 12 + 8 = 20. The part of h outside a keeps its row blur in the result.
    const QRect h = Grown(plane, a, r);
    const auto mean = [r](bool along) {
        return [r, along](const Plane& p, int x, int y, int shift) {
            int sum = 0;
            for (int k = -r; k <= r; ++k)
                sum += Channel(along ? At(p, x + k, y) : At(p, x, y + k), shift);
            // Truncates: 10, 20 and 31 give 61 / 3 = 20. Repeated edge pixels count in the sum, so
            // the divisor is the same at the border.
            return sum / (2 * r + 1);
        };
    };
    plane = Pass(plane, h, mean(true));
    plane = Pass(plane, a, mean(false));
    return Result{plane, h.height() + a.width()};
}

inline Result ThreeTap(Plane plane, const QRect& rect, int amount, bool sharpen)
{
    const QRect columns = Clipped(plane, rect);
    // One pixel more on each side feeds the column pass. That rim has only the row pass applied
    // and stays so in the result.
    const QRect rows = Grown(plane, columns, 1);
    const auto kernel = [amount, sharpen](bool along) {
        return [amount, sharpen, along](const Plane& p, int x, int y, int shift) {
            const int c = Channel(At(p, x, y), shift);
            if (amount == 0)
                return c;
            const int l = Channel(along ? At(p, x - 1, y) : At(p, x, y - 1), shift);
            const int r = Channel(along ? At(p, x + 1, y) : At(p, x, y + 1), shift);
            // The weights add up to 1785, so a flat area is unchanged. With amount 100, c = 100
            // and both neighbours 50, 189265 / 1785 gives 106. Strong edges can leave the byte
            // range, hence the clamp.
            if (sharpen)
                return std::clamp((765 + (1785 + 2 * amount) * c - amount * (l + r)) / 1785, 0, 255);
            // The added 255 is a third of the divisor, so two thirds round up and one third down.
            // At amount 255 the three pixels weigh the same: 10, 20, 41 give 18360 / 765 = 24,
            // while 10, 20, 40 give 23.
            return (amount * l + (765 - 2 * amount) * c + amount * r + 255) / 765;
        };
    };
    plane = Pass(plane, rows, kernel(true));
    plane = Pass(plane, columns, kernel(false));
    return Result{plane, rows.height() + columns.width()};
}

// The gaussian of the alpha alone over area, rows then columns of area, each
// line reading the reach beyond its ends as far as the image goes.
inline Plane AlphaBlur(Plane plane, const QRect& area, double sigma)
{
    const int reach = std::max(1, int(3 * sigma));
    for (int pass = 0; pass < 2 && !area.isEmpty(); ++pass)
    {
        // The second pass reads what the first wrote, but rows outside area were not blurred, so
        // the columns read their original alpha there.
        const bool rows = pass == 0;
        const int lines = rows ? area.height() : area.width();
        for (int i = 0; i < lines; ++i)
        {
            const int length = rows ? plane.width : plane.height;
            std::vector<quint32> line(static_cast<size_t>(length));
            for (int j = 0; j < length; ++j)
                line[size_t(j)] = rows ? plane.At(j, area.top() + i) : plane.At(area.left() + i, j);
            const int first = rows ? area.left() : area.top();
            const int last = rows ? area.right() : area.bottom();
            const std::vector<quint32> out = FilterTest::GaussianLineByHand(
                line, std::max(0, first - reach), std::min(length - 1, last + reach), first, last, sigma);
            for (int j = first; j <= last; ++j)
            {
                quint32& word = rows ? plane.At(j, area.top() + i) : plane.At(area.left() + i, j);
                // The output starts at first, not at the line's start, hence the shifted index.
                // The colour channels stay as they were.
                word = (word & 0x00FFFFFFu) | (out[size_t(j - first)] & 0xFF000000u);
            }
        }
    }
    return plane;
}

// thresholdSteps: the steps of one threshold pass over the processing
// rectangle (its tiles or its rows).
inline Result DiffuseGlow(Plane plane, const QRect& rect, int order, int opacity, int radius, int level, QRgb color,
                          const std::function<int(const QRect&)>& thresholdSteps)
{
    const QRect blend = Clipped(plane, rect);
    const int reach = std::max(1, int(3 * radius));
    // Two blurs follow each other and each reads one reach further, so the margin is doubled:
    // radius 5 gives a reach of 15 and a margin of 30, cut at the image.
    const QRect p = Grown(plane, blend, 2 * reach);
    Plane glow = plane;
    const quint32 opaque = (color & 0x00FFFFFFu) | 0xFF000000u;
    for (int y = p.top(); !p.isEmpty() && y <= p.bottom(); ++y)
        for (int x = p.left(); x <= p.right(); ++x)
        {
            const quint32 w = glow.At(x, y);
            // Weights of 59 green, 30 red and 11 blue: red 200, green 100, blue 50 give 12450 /
            // 100 = 124, which passes level 124 but not 125.
            const int luminance = (59 * Channel(w, 8) + 30 * Channel(w, 16) + 11 * Channel(w, 0)) / 100;
            // Dark pixels get the same colour with zero alpha, so the glow has one colour
            // throughout p and the blurs need to touch only the alpha.
            glow.At(x, y) = luminance >= level ? opaque : (opaque & 0x00FFFFFFu);
        }
    glow = AlphaBlur(glow, p, radius);
    for (int y = p.top(); !p.isEmpty() && y <= p.bottom(); ++y)
        for (int x = p.left(); x <= p.right(); ++x)
        {
            quint32& w = glow.At(x, y);
            w = (w & 0x00FFFFFFu) | (Channel(w, 24) >= level ? 0xFF000000u : 0u);
        }
    glow = AlphaBlur(glow, p, radius);
    // Percent to 256ths, truncated: 50 becomes 128, 33 becomes 84 and 100 the full 256.
    const unsigned f = unsigned(opacity * 256 / 100);
    for (int y = blend.top(); !blend.isEmpty() && y <= blend.bottom(); ++y)
        for (int x = blend.left(); x <= blend.right(); ++x)
        {
            KLRGBA32i d(plane.At(x, y));
            const KLRGBA32i s(glow.At(x, y));
            const KLBlend::KLSourceOver<1> above(f);
            const KLBlend::KLDestinationOver<0> below(f);
            if (order == 0)
                above(s, d);
            else
                below(s, d);
            plane.At(x, y) = d.argb;
        }
    // Each of the two blurs counts the rows and columns of p, each of the two thresholds its own
    // steps, and the blend its rows.
    return Result{plane, blend.height() + 2 * p.height() + 2 * p.width() + 2 * thresholdSteps(p)};
}

// The detail image of the high pass (before its blend) and the range.
inline Result HighPassDetail(const Plane& plane, const QRect& rect, double sigma)
{
    const QRect requested = Clipped(plane, rect);
    // The range of 1 agrees with the formula at the end, where a total of 0 still gets one extra
    // step.
    if (requested.isEmpty())
        return Result{plane, 1};
    Plane detail = FilterTest::GaussianJobByHand(plane, requested, sigma);
    for (int y = requested.top(); y <= requested.bottom(); ++y)
        for (int x = requested.left(); x <= requested.right(); ++x)
        {
            const quint32 a = plane.words[y * plane.width + x];
            quint32& b = detail.At(x, y);
            quint32 word = b & 0xFF000000u;
            // Equal pixels give the middle grey 128; 200 over a blurred 150 gives 178, and 20 over
            // 200 gives -52, clamped to 0. The alpha is the blurred one.
            for (int shift = 0; shift < 24; shift += 8)
                word |= quint32(std::clamp(Channel(a, shift) - Channel(b, shift) + 128, 0, 255)) << shift;
            b = word;
        }
    const int reach = std::max(1, int(3 * sigma));
    const int total = Grown(plane, requested, reach).height() + requested.width() + requested.height();
    // The blend adds a hundredth of the total, at least 1: a whole 100x100 image has a total of
    // 300 and a range of 303.
    return Result{detail, total + std::max(1, total / 100)};
}

inline Result Vignette(Plane plane, const QRect& rect, int radius, int amount, int curve, QRgb color,
                       const std::function<int(const QRect&)>& steps)
{
    const QRect area = rect & Bounds(plane);
    const double a = plane.width * 0.5;
    const double b = plane.height * 0.5;
    // The share of the pixel left where t is 1: amount 40 leaves 0.6, amount 100 nothing.
    const double k = (100.0 - amount) / 100.0;
    for (int y = area.top(); !area.isEmpty() && y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            const double d = KLVignetteProcessing::Distance(a, b, x, y);
            if (d <= 0)
                continue;
            // At half the radius the linear curve gives 0.5 and the squared one 0.25. t grows past
            // 1 beyond the radius, and the radius must not be 0.
            const double t = curve == 0 ? d / radius : d * d / (double(radius) * radius);
            // With amount 40, t = 0.5 keeps 0.8 of the pixel; t = 3 would give -0.2, which is held
            // at 0, the pure vignette colour.
            const double g = std::max(0.0, 1 + (k - 1) * t);
            quint32& w = plane.At(x, y);
            quint32 word = w & 0xFF000000u;
            // Adding 0.5 before the truncation rounds to nearest, and the cap of 255.5 keeps the
            // value within its byte. Black over a channel of 200 at g = 0.8 gives 160. Alpha is
            // kept.
            for (int shift = 0; shift < 24; shift += 8)
                word |= quint32(std::min(Channel(color, shift) * (1 - g) + Channel(w, shift) * g + 0.5, 255.5))
                        << shift;
            w = word;
        }
    return Result{plane, steps(area)};
}
} // namespace FilterJobReference
