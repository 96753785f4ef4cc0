// The exported nearest-sampling transforms: the checks, the source area and
// the destination kind; the sampling is KLNearestSamplerPrivate, the walk over
// the destination KLSampleWalk.

#include "KLTransformImage.h"

#include "KLImage"
#include "KLLogAndThrowOn.h"
#include "KLNearestSamplerPrivate.h"
#include "KLSampleWalk.h"

#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <optional>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using CMYKImage = KLImage<KLCMYKA, 128, 64>;

// The source pixels that may be taken: the rectangle when it is valid, else
// the whole source, cut to the source either way.
QRect SourceArea(const QRect& sourceRect, const QRect& sourceBounds)
{
    return (sourceRect.isValid() ? sourceRect : sourceBounds) & sourceBounds;
}

bool IsWritable(const QImage& destination)
{
    return destination.format() == QImage::Format_ARGB32;
}

template <class P, int TW, int TH>
bool IsWritable(const KLImage<P, TW, TH>&)
{
    return true;
}

template <class P, int TW, int TH>
QRect Bounds(const KLImage<P, TW, TH>& image)
{
    return image.GetRect();
}

QRect Bounds(const QImage& image)
{
    return image.rect();
}

// A destination that is the source itself: the source is read through a
// copy-on-write copy, so it keeps its pixels as they were before the call and
// no tile is read-locked while it is locked for writing.
template <class Image>
const Image& ReadableFrom(const Image& source, const Image& destination, std::optional<Image>& copy)
{
    if (&source != &destination)
        return source;
    copy.emplace(source);
    return *copy;
}

template <class Image>
const Image& ReadableFrom(const Image& source, const QImage&, std::optional<Image>&)
{
    return source;
}

template <class P, int TW, int TH, class Destination>
bool DrawNearest(const KLImage<P, TW, TH>& source, const QTransform& transform, Destination& destination,
                 const QRect& sourceRect)
{
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    if (!invertible || !IsWritable(destination))
        return false;
    std::optional<KLImage<P, TW, TH>> copy;
    const KLImage<P, TW, TH>& readable = ReadableFrom(source, destination, copy);
    KLNearestSamplerPrivate<P, TW, TH> sampler(readable, inverse, SourceArea(sourceRect, readable.GetRect()));
    KLSampleWalk::DrawSamples(destination, Bounds(destination), sampler);
    return true;
}
} // namespace

template <class Source, class Destination>
bool TransformImage(const Source& source, const QTransform& transform, Destination& destination,
                    const QRect& sourceRect)
{
    bool done = false;
    KLLogAndThrowOn([&] { done = DrawNearest(source, transform, destination, sourceRect); });
    return done;
}

template IMAGE_EXPORT bool TransformImage<RGBAImage, RGBAImage>(const RGBAImage&, const QTransform&, RGBAImage&,
                                                                const QRect&);
template IMAGE_EXPORT bool TransformImage<RGBAImage, QImage>(const RGBAImage&, const QTransform&, QImage&,
                                                             const QRect&);
template IMAGE_EXPORT bool TransformImage<CMYKImage, CMYKImage>(const CMYKImage&, const QTransform&, CMYKImage&,
                                                                const QRect&);
template IMAGE_EXPORT bool TransformImage<CMYKImage, QImage>(const CMYKImage&, const QTransform&, QImage&,
                                                             const QRect&);
