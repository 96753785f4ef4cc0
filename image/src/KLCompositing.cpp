// The exported compositing templates: the checks and the choice of kernel and
// walk for each kind of source; the walks themselves are KLCompositorPrivate.

#include "KLCompositing.h"

#include "KLBlendGeometryPrivate.h"
#include "KLBlendKernels.h"
#include "KLBlendModes.h"
#include "KLCompositorPrivate.h"
#include "KLImage"
#include "KLLog.h"
#include "KLLogAndThrowOn.h"

#include <QtGui/QImage>

#include <optional>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using CMYKImage = KLImage<KLCMYKA, 128, 64>;

const char* const LogPath = "src\\KLImage";

// The kernels read a QImage source as 32-bit words 0xAARRGGBB.
bool IsReadable(const QImage& source)
{
    // Other formats are refused, not converted, even those that also have 32 bits per pixel.
    if (source.format() == QImage::Format_ARGB32)
        return true;
    KL_LOG_ERROR(LogPath, QStringLiteral("Wrong input qimage format %1").arg(int(source.format())));
    return false;
}

// The destination's tiles are write-locked while the source and mask tiles
// are read: an image that is the destination itself is read through a
// copy-on-write copy, which keeps its pixels as they were before the call.
const RGBAImage& ReadableFrom(const RGBAImage& image, const RGBAImage& destination,
                              std::optional<RGBAImage>& copy)
{
    // Compared by address, so only the very same object is copied. The caller owns the optional
    // and must keep it until the walk is over, as the returned reference may point into it.
    if (&image != &destination)
        return image;
    copy.emplace(image);
    return *copy;
}

void ComposeTiles(const RGBAImage& source, const QRect& sourceRect, unsigned mode, RGBAImage& destination,
                  const QRect& destinationRect, double opacity, bool preserveAlpha)
{
    const KLBlendGeometryPrivate geometry(source.GetRect(), sourceRect, destination.GetRect(), destinationRect);
    const unsigned op = KLBlendOpacity(opacity);
    if (geometry.IsEmpty() || op == 0)
        return;
    std::optional<RGBAImage> sourceCopy;
    const RGBAImage& readable = ReadableFrom(source, destination, sourceCopy);
    // The blend function is chosen once from mode and preserveAlpha and then handed to the walk.
    KLCompositorPrivate(destination, geometry, op).ComposeTiles(readable, GetTileBlendFunction(mode, preserveAlpha));
}

void ComposeMaskedTiles(const RGBAImage& source, const QRect& sourceRect, unsigned mode, RGBAImage& destination,
                        const QRect& destinationRect, double opacity, const RGBAImage& mask, const QRect& maskRect,
                        bool outsideVisible, bool preserveAlpha)
{
    // An empty mask that lets everything outside it show hides nothing, so the unmasked walk gives
    // the result. With outsideVisible false the call goes on to the masked walk below.
    if (mask.GetWidth() == 0 && mask.GetHeight() == 0 && outsideVisible)
        return ComposeTiles(source, sourceRect, mode, destination, destinationRect, opacity, preserveAlpha);
    KLBlendGeometryPrivate geometry(source.GetRect(), sourceRect, destination.GetRect(), destinationRect);
    const unsigned op = KLBlendOpacity(opacity);
    if (geometry.IsEmpty() || op == 0)
        return;
    // The mask is placed only after the early return, once there is something to blend; this is
    // why the geometry is not const here.
    geometry.PlaceMask(mask.GetRect(), maskRect);
    // Two separate optionals, because source and mask may both be the destination. They are
    // declared outside the statement so that the copies live until the walk returns.
    std::optional<RGBAImage> sourceCopy;
    std::optional<RGBAImage> maskCopy;
    KLCompositorPrivate(destination, geometry, op)
        .ComposeMaskedTiles(ReadableFrom(source, destination, sourceCopy), ReadableFrom(mask, destination, maskCopy),
                            GetMaskedBlendRowFunction(KLBlendSource::Tile, mode, preserveAlpha), outsideVisible);
}

// One overload per source kind. With a tiled source the body logs a failure
// too, before the exported function logs it again.
void Compose(const RGBAImage& source, const QRect& sourceRect, unsigned mode, RGBAImage& destination,
             const QRect& destinationRect, double opacity, bool preserveAlpha)
{
    // The lambda takes everything by reference, which holds because it runs within this call.
    KLLogAndThrowOn(
        [&] { ComposeTiles(source, sourceRect, mode, destination, destinationRect, opacity, preserveAlpha); });
}

void Compose(const QImage& source, const QRect& sourceRect, unsigned mode, RGBAImage& destination,
             const QRect& destinationRect, double opacity, bool preserveAlpha)
{
    // A refused format is logged and leaves the destination as it was; the caller gets no
    // exception from this check.
    if (!IsReadable(source))
        return;
    const KLBlendGeometryPrivate geometry(source.rect(), sourceRect, destination.GetRect(), destinationRect);
    const unsigned op = KLBlendOpacity(opacity);
    if (geometry.IsEmpty() || op == 0)
        return;
    // No copy of the source is needed here: a QImage is never the same object as the tiled
    // destination.
    KLCompositorPrivate(destination, geometry, op)
        .ComposeImage(source, GetImageTileBlendFunction(mode, preserveAlpha));
}

void Compose(const CMYKImage&, const QRect&, unsigned, CMYKImage&, const QRect&, double, bool)
{
}

// Tiled source with a mask; the shortcut for an empty mask is inside ComposeMaskedTiles.
void ComposeMasked(const RGBAImage& source, const QRect& sourceRect, unsigned mode, RGBAImage& destination,
                   const QRect& destinationRect, double opacity, const RGBAImage& mask, const QRect& maskRect,
                   bool outsideVisible, bool preserveAlpha)
{
    KLLogAndThrowOn([&] {
        ComposeMaskedTiles(source, sourceRect, mode, destination, destinationRect, opacity, mask, maskRect,
                           outsideVisible, preserveAlpha);
    });
}

// Unlike the tiled form, this one has no shortcut for an empty mask, so the masked walk handles
// that case with outsideVisible.
void ComposeMasked(const QImage& source, const QRect& sourceRect, unsigned mode, RGBAImage& destination,
                   const QRect& destinationRect, double opacity, const RGBAImage& mask, const QRect& maskRect,
                   bool outsideVisible, bool preserveAlpha)
{
    if (!IsReadable(source))
        return;
    KLBlendGeometryPrivate geometry(source.rect(), sourceRect, destination.GetRect(), destinationRect);
    const unsigned op = KLBlendOpacity(opacity);
    if (geometry.IsEmpty() || op == 0)
        return;
    // Has to come before the compositor is built, which receives the geometry with the mask
    // already placed.
    geometry.PlaceMask(mask.GetRect(), maskRect);
    // The mask is a tiled image and so may be the destination itself, which the source cannot be.
    std::optional<RGBAImage> maskCopy;
    KLCompositorPrivate(destination, geometry, op)
        .ComposeMaskedImage(source, ReadableFrom(mask, destination, maskCopy),
                            GetMaskedImageTileBlendFunction(mode, preserveAlpha), outsideVisible);
}

void ComposeMasked(const CMYKImage&, const QRect&, unsigned, CMYKImage&, const QRect&, double, const RGBAImage&,
                   const QRect&, bool, bool)
{
}
} // namespace

// The types of source and destination pick the Compose overload at compile time. A failure inside
// is logged by the wrapper and passed on to the caller.
template <class Source, class Destination>
void BlendOn(const Source& source, const QRect& sourceRect, unsigned mode, Destination& destination,
             const QRect& destinationRect, double opacity, bool preserveAlpha)
{
    KLLogAndThrowOn([&] { Compose(source, sourceRect, mode, destination, destinationRect, opacity, preserveAlpha); });
}

// The masked counterpart of BlendOn. The mask is an RGBAImage whatever the source and destination
// are.
template <class Source, class Destination>
void BlendMaskOn(const Source& source, const QRect& sourceRect, unsigned mode, Destination& destination,
                 const QRect& destinationRect, double opacity, const RGBAImage& mask, const QRect& maskRect,
                 bool outsideVisible, bool preserveAlpha)
{
    KLLogAndThrowOn([&] {
        ComposeMasked(source, sourceRect, mode, destination, destinationRect, opacity, mask, maskRect,
                      outsideVisible, preserveAlpha);
    });
}

// The template bodies are in this source file, so other files can link only to the pairs
// instantiated here. A new pair needs a line here and a matching Compose overload.
template IMAGE_EXPORT void BlendOn<RGBAImage, RGBAImage>(const RGBAImage&, const QRect&, unsigned, RGBAImage&,
                                                         const QRect&, double, bool);
template IMAGE_EXPORT void BlendOn<QImage, RGBAImage>(const QImage&, const QRect&, unsigned, RGBAImage&,
                                                      const QRect&, double, bool);
template IMAGE_EXPORT void BlendOn<CMYKImage, CMYKImage>(const CMYKImage&, const QRect&, unsigned, CMYKImage&,
                                                         const QRect&, double, bool);
// The same holds for masked blending, where the matching overload is one of ComposeMasked.
template IMAGE_EXPORT void BlendMaskOn<RGBAImage, RGBAImage>(const RGBAImage&, const QRect&, unsigned, RGBAImage&,
                                                             const QRect&, double, const RGBAImage&, const QRect&,
                                                             bool, bool);
template IMAGE_EXPORT void BlendMaskOn<QImage, RGBAImage>(const QImage&, const QRect&, unsigned, RGBAImage&,
                                                          const QRect&, double, const RGBAImage&, const QRect&,
                                                          bool, bool);
template IMAGE_EXPORT void BlendMaskOn<CMYKImage, CMYKImage>(const CMYKImage&, const QRect&, unsigned, CMYKImage&,
                                                             const QRect&, double, const RGBAImage&, const QRect&,
                                                             bool, bool);
