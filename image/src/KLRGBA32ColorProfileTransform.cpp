/*
 * Converts pixels between two colour profiles through Little CMS, forwards with the call operators
 * and ApplyToRow, backwards with Invert and InvertRow. The private object holds one transform per
 * direction, built from the same profile pair in opposite order. Rows, raw buffers, tiled images,
 * QImages and single pixels all end in ProfileTransformRun, which works in place. Each public
 * object owns its private object and deletes it.
 */
#include "KLRGBA32ColorProfileTransform.h"

#include "KLRGBA32ColorProfileTransformPrivate.h"
#include "KLStraightImage.h"
#include "KLTileWalk.h"

#include <QtGui/QImage>

namespace
{
// Converts count pixels in place; an empty transform changes nothing. Both
// sides have the 4-byte layout of KLRGBA32i, and Little CMS carries the alpha
// byte over unchanged.
void ProfileTransformRun(const VNCMSTransformPrivate& transform, void* pixels, size_t count)
{
    if (transform.handle && pixels && count > 0)
        cmsDoTransform(transform.handle, pixels, pixels, cmsUInt32Number(count));
}

void ProfileTransformTiles(const VNCMSTransformPrivate& transform, KLImage<KLRGBA32i, 128, 128>& image)
{
    // Returning here keeps an empty transform from opening the tiles for writing.
    if (!transform.handle)
        return;
    // Rows lie 128 pixels apart even in a tile whose used part is narrower; only the used columns
    // are converted.
    ForEachTileForWriting(image, [&transform](KLRGBA32i* tile, int columns, int rows) {
        for (int y = 0; y < rows; ++y)
            ProfileTransformRun(transform, tile + y * 128, size_t(columns));
    });
}

void ProfileTransformImage(const VNCMSTransformPrivate& transform, QImage& image)
{
    // Checked before scanLine, which would detach shared pixel data for nothing.
    if (!transform.handle || image.isNull())
        return;
    // The result replaces the caller's own image, and the rows are then converted inside it.
    image = KLStraightImage(image);
    const size_t width = size_t(image.width());
    for (int y = 0; y < image.height(); ++y)
        ProfileTransformRun(transform, image.scanLine(y), width);
}
} // namespace

KLRGBA32ColorProfileTransformPrivate::KLRGBA32ColorProfileTransformPrivate(const VNCMSProfile& from,
                                                                           const VNCMSProfile& to)
    : forward(from, to), inverse(to, from)
{
}

// Both directions take over the other's profiles, and each is rebuilt after its pair is set,
// because a handle built earlier still belongs to the old profiles.
void KLRGBA32ColorProfileTransformPrivate::CopyFrom(const KLRGBA32ColorProfileTransformPrivate& other)
{
    forward.source = other.forward.source;
    forward.target = other.forward.target;
    forward.Build();
    inverse.source = other.inverse.source;
    inverse.target = other.inverse.target;
    inverse.Build();
}

KLRGBA32ColorProfileTransform::KLRGBA32ColorProfileTransform()
    : d(new KLRGBA32ColorProfileTransformPrivate(VNCMSProfile(), VNCMSProfile()))
{
}

KLRGBA32ColorProfileTransform::KLRGBA32ColorProfileTransform(const VNCMSProfile& from, const VNCMSProfile& to)
    : d(new KLRGBA32ColorProfileTransformPrivate(from, to))
{
}

// The forward pair is enough to make both directions again, since the private constructor swaps it
// for the inverse. The copy has its own private object, so the two destructors never delete the
// same one.
KLRGBA32ColorProfileTransform::KLRGBA32ColorProfileTransform(const KLRGBA32ColorProfileTransform& other)
    : KLColorTransformBase(), d(new KLRGBA32ColorProfileTransformPrivate(other.d->forward.source, other.d->forward.target))
{
}

KLRGBA32ColorProfileTransform& KLRGBA32ColorProfileTransform::operator=(const KLRGBA32ColorProfileTransform& other)
{
    if (this != &other)
        d->CopyFrom(*other.d);
    return *this;
}

KLRGBA32ColorProfileTransform::~KLRGBA32ColorProfileTransform()
{
    delete d;
}

void KLRGBA32ColorProfileTransform::ApplyToRow(KLRGBA32i* row, int pixelCount) const
{
    // A negative count must stop here: as size_t it would become a huge length.
    if (pixelCount > 0)
        ProfileTransformRun(d->forward, row, size_t(pixelCount));
}

void KLRGBA32ColorProfileTransform::InvertRow(KLRGBA32i* row, int pixelCount) const
{
    if (pixelCount > 0)
        ProfileTransformRun(d->inverse, row, size_t(pixelCount));
}

void KLRGBA32ColorProfileTransform::operator()(void* pixels, unsigned length) const
{
    // The length is in bytes, and the division drops an incomplete last pixel: 10 bytes convert 2
    // pixels and leave 2 bytes as they were.
    ProfileTransformRun(d->forward, pixels, length / sizeof(KLRGBA32i));
}

void KLRGBA32ColorProfileTransform::Invert(void* pixels, unsigned length) const
{
    ProfileTransformRun(d->inverse, pixels, length / sizeof(KLRGBA32i));
}

void KLRGBA32ColorProfileTransform::operator()(KLImage<KLRGBA32i, 128, 128>& image) const
{
    ProfileTransformTiles(d->forward, image);
}

void KLRGBA32ColorProfileTransform::Invert(KLImage<KLRGBA32i, 128, 128>& image) const
{
    ProfileTransformTiles(d->inverse, image);
}

void KLRGBA32ColorProfileTransform::operator()(QImage& image) const
{
    ProfileTransformImage(d->forward, image);
}

void KLRGBA32ColorProfileTransform::Invert(QImage& image) const
{
    ProfileTransformImage(d->inverse, image);
}

void KLRGBA32ColorProfileTransform::operator()(KLRGBA32i& pixel) const
{
    ProfileTransformRun(d->forward, &pixel, 1);
}

void KLRGBA32ColorProfileTransform::Invert(KLRGBA32i& pixel) const
{
    ProfileTransformRun(d->inverse, &pixel, 1);
}
