// The entry of the three resampling qualities: the destination area, the
// scale measured from the transform, the prefilter of a shrinking transform
// and the choice of sampler. The samplers are KLResampleSamplersPrivate, the
// box passes KLBoxPrefilterPrivate, the walk over the destination KLSampleWalk;
// a transform that keeps the axes apart is drawn row by row by
// KLScaledResamplePrivate. This file is built with -ffp-contract=off.

#include "KLResample.h"

#include "KLBlurAccumulators.h"
#include "KLBoxPrefilterPrivate.h"
#include "KLImage"
#include "KLResampleSamplersPrivate.h"
#include "KLSampleWalk.h"
#include "KLScaledResamplePrivate.h"
#include "KLTileBands.h"

#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using namespace KLResamplePrivate;

enum class Quality
{
    Nearest,
    Bilinear,
    Bicubic
};

// Bicubic skips the prefilter from this radius on.
constexpr double BicubicRadiusLimit = 300.0;

// The destination pixels that the source rectangle covers, as QTransform maps
// a QRect. Qt rounds the mapped corners to int, which a far-away or
// near-singular transform would overflow; such an area is first cut to (a
// pixel around) the destination in floating point.
QRect DestinationArea(const QTransform& transform, const QRect& sourceRect, const QRect& bounds)
{
    const QRectF mapped = transform.mapRect(QRectF(sourceRect));
    const double limit = 1 << 29;
    const double left = mapped.left();
    const double top = mapped.top();
    const double right = mapped.right();
    const double bottom = mapped.bottom();
    if (std::fabs(left) < limit && std::fabs(top) < limit && std::fabs(right) < limit && std::fabs(bottom) < limit)
        return transform.mapRect(sourceRect) & bounds;
    const double cutLeft = std::max(left, bounds.left() - 1.0);
    const double cutTop = std::max(top, bounds.top() - 1.0);
    const double cutRight = std::min(right, bounds.right() + 2.0);
    const double cutBottom = std::min(bottom, bounds.bottom() + 2.0);
    // Also false for NaN corners.
    if (!(cutLeft < cutRight && cutTop < cutBottom))
        return QRect();
    return QRect(QPoint(qRound(cutLeft), qRound(cutTop)), QPoint(qRound(cutRight) - 1, qRound(cutBottom) - 1))
           & bounds;
}

// How much the transform stretches the source along one of its own axes:
// the mapped lengths of the source's two edges along that axis, averaged,
// over their length before. For an affine transform both edges give the
// length of the mapped axis, so a turn or a mirror measures 1 whatever the
// source's sides; the mapped bounding box would measure a quarter turn of a
// source twice as wide as high as a reduction to half its width.
double AxisScale(const QTransform& transform, int width, int height, bool horizontal)
{
    const QPointF along = horizontal ? QPointF(width, 0) : QPointF(0, height);
    const QPointF across = horizontal ? QPointF(0, height) : QPointF(width, 0);
    const auto mappedLength = [&transform, &along](const QPointF& start) {
        const QPointF d = transform.map(start + along) - transform.map(start);
        return std::hypot(d.x(), d.y());
    };
    return (mappedLength(QPointF(0, 0)) + mappedLength(across)) / 2.0 / (horizontal ? width : height);
}

// The destination's tile rows are drawn on the pool, each by a sampler of its
// own (a sampler holds the source tiles it last read); every pixel is its
// own sample, so the order makes no difference to the result.
template <class Sampler>
void Draw(const RGBAImage& source, const QTransform& inverse, RGBAImage& destination, const QRect& area)
{
    KLParallelTileRows(area & destination.GetRect(), 128, [&](const QRect& band) {
        Sampler sampler(source, inverse);
        KLSampleWalk::DrawSamples(destination, band, sampler);
    });
}

void DrawInterpolated(Quality quality, const RGBAImage& source, const QTransform& inverse, RGBAImage& destination,
                      const QRect& area)
{
    if (inverse.type() <= QTransform::TxScale)
        KLScaledResamplePrivate::Draw(quality == Quality::Bicubic ? KLResampleKernels::Kind::Bicubic
                                                                  : KLResampleKernels::Kind::Bilinear,
                                      source, inverse, destination, area);
    else if (quality == Quality::Bicubic)
        Draw<BicubicSampler>(source, inverse, destination, area);
    else
        Draw<BilinearSampler>(source, inverse, destination, area);
}

// The box passes along one axis reduced to the factor f (< 1) of a line of
// `length` pixels: radius trunc(0.5 / f + 0.5), three passes for bicubic when
// the radius is below its limit, one for bilinear. The bilinear radius is
// kept within the line's length (a wider window only weighs the repeated
// end pixels more) and the accumulator's range; the radius is measured in
// floating point, since a near-singular transform makes it huge.
template <class Pass>
void Prefilter(Quality quality, double f, int length, RGBAImage& image, Pass pass)
{
    const double radius = std::trunc(0.5 / f + 0.5);
    if (quality == Quality::Bicubic)
    {
        if (radius > 0.0 && radius < BicubicRadiusLimit)
        {
            for (int i = 0; i < 3; ++i)
                pass(image, int(radius));
        }
    }
    else if (radius > 0.0)
    {
        pass(image, int(std::min({radius, double(length), double(KLBlurWindow::MaxRadius)})));
    }
}

bool Resample(Quality quality, const RGBAImage& source, const QTransform& transform, RGBAImage& destination,
              const QRect& sourceRect)
{
    // Reading a tile that this call holds for writing would deadlock: an image
    // transformed into itself is read from a copy-on-write copy of itself as it
    // was before the call.
    if (&source == &destination)
    {
        const RGBAImage before(source);
        return Resample(quality, before, transform, destination, sourceRect);
    }
    if (source.IsEmpty())
        return true;
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    if (!invertible)
        return false;
    const QRect area =
        DestinationArea(transform, sourceRect.isValid() ? sourceRect : source.GetRect(), destination.GetRect());
    if (area.isEmpty())
        return true;
    if (quality == Quality::Nearest)
    {
        Draw<NearestSampler>(source, inverse, destination, area);
        return true;
    }

    const double fx = AxisScale(transform, source.GetWidth(), source.GetHeight(), true);
    const double fy = AxisScale(transform, source.GetWidth(), source.GetHeight(), false);
    if (fx > 0.5 && fy > 0.5)
    {
        DrawInterpolated(quality, source, inverse, destination, area);
        return true;
    }

    RGBAImage blurred(source);
    if (fx < 1.0)
        Prefilter(quality, fx, source.GetWidth(), blurred, KLBoxPrefilterPrivate::HorizontalPass);
    if (fy < 1.0)
        Prefilter(quality, fy, source.GetHeight(), blurred, KLBoxPrefilterPrivate::VerticalPass);
    if (fx < 1.0 && fy < 1.0)
        Draw<NearestSampler>(blurred, inverse, destination, area);
    else
        DrawInterpolated(quality, blurred, inverse, destination, area);
    return true;
}
} // namespace

template <class Source, class Destination>
bool NearestNeighbourTransformImage(const Source& source, const QTransform& transform, Destination& destination,
                                   const QRect& sourceRect)
{
    return Resample(Quality::Nearest, source, transform, destination, sourceRect);
}

template <class Source, class Destination>
bool BilinearTransformImage(const Source& source, const QTransform& transform, Destination& destination,
                            const QRect& sourceRect)
{
    return Resample(Quality::Bilinear, source, transform, destination, sourceRect);
}

template <class Source, class Destination>
bool BicubicTransformImage(const Source& source, const QTransform& transform, Destination& destination,
                           const QRect& sourceRect)
{
    return Resample(Quality::Bicubic, source, transform, destination, sourceRect);
}

template IMAGE_EXPORT bool NearestNeighbourTransformImage<RGBAImage, RGBAImage>(const RGBAImage&, const QTransform&,
                                                                                RGBAImage&, const QRect&);
template IMAGE_EXPORT bool BilinearTransformImage<RGBAImage, RGBAImage>(const RGBAImage&, const QTransform&,
                                                                        RGBAImage&, const QRect&);
template IMAGE_EXPORT bool BicubicTransformImage<RGBAImage, RGBAImage>(const RGBAImage&, const QTransform&,
                                                                       RGBAImage&, const QRect&);
