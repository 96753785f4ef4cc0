/*
 * Recolours an image with a curve that depends on each pixel's position relative to the image
 * centre, and separately finds the nearest point on an axis-aligned ellipse. The settings are
 * taken by value, so the curve writes into the call's own source image, which is then returned.
 * With a valid selection the curve runs on a copy, and a second pass blends that copy back through
 * the selection.
 */
#include "KLFilterProcessingVignette.h"

#include "KLFilterProcessingPasses.h"
#include "private/KLFilterGeometry.h"
#include "private/KLFilterSeparableRun.h"

#include <cmath>
#include <utility>

namespace
{
// The curve over the whole source, or over a copy inside the placed area
// that is then laid onto the source through the selection.
template <class Curve>
void RunVignetteCurve(KLFilterStepLoop& loop, KLVignetteProcessing::VignetteData& data, const Curve& curve)
{
    using Pass = KLInPlacePositionalTilePass<Curve>;
    KLFilterInput::Image& source = data.source;
    if (!data.selectionRect.isValid())
    {
        const int tiles = Pass::StepCount(&source, source.GetRect());
        loop.SetRange(tiles);
        Pass pass(&source, source.GetRect(), curve);
        loop.Run(pass, tiles);
        return;
    }
    // The blend needs both the untouched and the curved pixels, so the curve must not write into
    // source here.
    KLFilterInput::Image work = source;
    const QRect area = KLFilterGeometry::Placed(data.selectionRect, data.selectionOffset);
    const int tiles = Pass::StepCount(&work, area);
    const int rows =
        KLFilterSelectionBlendPass::StepCount(&work, &source, &data.selection, area, area, data.selectionRect);
    // Both stages are counted before either runs, so one range covers them together.
    loop.SetRange(tiles + rows);
    {
        Pass pass(&work, area, curve);
        loop.Run(pass, tiles);
    }
    KLFilterSelectionBlendPass blend(KLFilterSelectionBlender(), &work, &source, &data.selection, area, area,
                                     data.selectionRect);
    loop.Run(blend, rows);
}
} // namespace

// A curve that is neither Linear nor Parabolic returns the source unchanged. An amount of 100
// gives strength 0, 0 gives 1 and -100 gives 2.
KLImage<KLRGBA32i, 128, 128> KLVignetteProcessing::run(VignetteData data)
{
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    if (data.curve != Params::Linear && data.curve != Params::Parabolic)
        return data.source;
    const double centerX = data.source.GetWidth() * 0.5;
    const double centerY = data.source.GetHeight() * 0.5;
    // In double: (100 - amount) would overflow an int for the lowest amounts.
    const double strength = (100.0 - data.amount) / 100.0;
    const KLRGBA32i color(data.color.rgba());
    if (data.curve == Params::Linear)
        RunVignetteCurve(loop, data, Linear(centerX, centerY, strength, data.radius, color));
    else
        RunVignetteCurve(loop, data, Parabolic(centerX, centerY, strength, data.radius, color));
    return data.source;
}

// Returns distance, x and y, relative to the ellipse's centre. The solver needs e0 >= e1 and a
// point with no negative coordinate, so axes are swapped and signs dropped first, then both are
// restored on the result.
std::vector<double> KLVignetteProcessing::DistancePointEllipse(double e0, double e1, double y0, double y1)
{
    const bool swapped = e1 > e0;
    if (swapped)
    {
        std::swap(e0, e1);
        std::swap(y0, y1);
    }
    std::vector<double> result = DistancePointEllipseSpecial(e0, e1, std::abs(y0), std::abs(y1));
    if (swapped)
        std::swap(result[1], result[2]);
    // The nearest point lies in the quadrant of the given point.
    const double signX = swapped ? y1 : y0;
    const double signY = swapped ? y0 : y1;
    result[1] = std::copysign(result[1], signX);
    result[2] = std::copysign(result[2], signY);
    return result;
}

std::vector<double> KLVignetteProcessing::DistancePointEllipseSpecial(double e0, double e1, double y0, double y1)
{
    std::vector<double> result{-1.0, 0.0, 0.0};
    double x0 = 0.0;
    double x1 = 0.0;
    if (y1 > 0.0 && y0 > 0.0)
    {
        const double e0Squared = e0 * e0;
        const double e1Squared = e1 * e1;
        const double ey0 = e0 * y0;
        const double ey1 = e1 * y1;
        const auto f = [&](double t) {
            const double r0 = ey0 / (t + e0Squared);
            const double r1 = ey1 / (t + e1Squared);
            return r0 * r0 + r1 * r1 - 1.0;
        };
        // Bisects for the root of f above -e1Squared, where f falls steadily. From lower up to
        // that pole r1 is at most -1, so f stays positive and the search moves right past it; at
        // upper f is at most 0. With e0 = e1 = 1 and the point (3, 4), the bounds are -5 and 4,
        // the root is 4, and the nearest point is (0.6, 0.8) at distance 4.
        double lower = -e1Squared - ey1;
        double upper = -e1Squared + std::sqrt(ey0 * ey0 + ey1 * ey1);
        double t = lower;
        for (int i = 0; i < 256; ++i)
        {
            t = 0.5 * (lower + upper);
            // The midpoint meets a bound once no double lies between them, so further halving
            // would change nothing.
            if (t == lower || t == upper)
                break;
            const double value = f(t);
            if (value > 0.0)
                lower = t;
            else if (value < 0.0)
                upper = t;
            else
                break;
        }
        x0 = e0Squared * y0 / (t + e0Squared);
        x1 = e1Squared * y1 / (t + e1Squared);
    }
    else if (y1 > 0.0)
    {
        // On the minor axis: the nearest point is the axis' end.
        x0 = 0.0;
        x1 = e1;
    }
    else
    {
        // On the major axis: inside the evolute the nearest point leaves the
        // axis, beyond it it is the axis' end.
        const double numerator = e0 * y0;
        // Zero for a circle, where the strict comparison below also avoids dividing by it. With e0
        // = 5, e1 = 3 and y0 = 2, 10 < 16 gives ratio 0.625 and x0 = 3.125.
        const double denominator = e0 * e0 - e1 * e1;
        if (numerator < denominator)
        {
            const double ratio = numerator / denominator;
            x0 = e0 * ratio;
            x1 = e1 * std::sqrt(1.0 - ratio * ratio);
        }
        else
        {
            x0 = e0;
            x1 = 0.0;
        }
    }
    result[0] = std::hypot(x0 - y0, x1 - y1);
    result[1] = x0;
    result[2] = x1;
    return result;
}
