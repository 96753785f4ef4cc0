#include "KLCompositorPrivate.h"

#include "KLImage"

#include <QtGui/QImage>

namespace
{
using Geometry = KLBlendGeometryPrivate;
constexpr int TileSize = Geometry::TileSize;

// A row of mask pixels whose value is 255: what pixels without a mask value
// are composed under when they are visible.
struct OpaqueMaskRow
{
    KLRGBA32i pixels[TileSize];

    OpaqueMaskRow() { std::fill_n(pixels, TileSize, KLRGBA32i(0xFFFFFFFFu)); }
};

const KLRGBA32i* OpaqueMask()
{
    static const OpaqueMaskRow row;
    return row.pixels;
}

// Pixel (x, y), given in image coordinates, inside the tile that holds it.
template <class Memory>
auto PixelOf(Memory* tile, int x, int y)
{
    using Pixel = std::conditional_t<std::is_const<Memory>::value, const KLRGBA32i, KLRGBA32i>;
    return reinterpret_cast<Pixel*>(tile) + Geometry::InTile(y) * TileSize + Geometry::InTile(x);
}

const KLTileData* HandleOf(const KLCompositorPrivate::Image& image, int tileColumn, int tileRow)
{
    return image.GetTile(quint32(tileColumn), quint32(tileRow))->constData();
}
} // namespace

KLCompositorPrivate::KLCompositorPrivate(Image& destination, const KLBlendGeometryPrivate& geometry,
                                         unsigned opacity)
    : m_destination(destination)
    , m_geometry(geometry)
    , m_opacity(opacity)
{
}

template <class Visit>
void KLCompositorPrivate::ForEachDestinationTile(Visit visit)
{
    Geometry::ForEachTile(m_geometry.Region(), QPoint(), [&](const QRect& part, int tileColumn, int tileRow) {
        // data() detaches a shared tile before the write access is taken.
        KLTileWriteLock lock(m_destination.GetTile(quint32(tileColumn), quint32(tileRow))->data());
        visit(lock.Data(), part);
    });
}

void KLCompositorPrivate::ComposeTiles(const Image& source, TileBlendFunction kernel)
{
    const QPoint toSource = m_geometry.ToSource();
    ForEachDestinationTile([&](char* destination, const QRect& tilePart) {
        Geometry::ForEachTile(tilePart, toSource, [&](const QRect& part, int tileColumn, int tileRow) {
            KLTileReadLock lock(HandleOf(source, tileColumn, tileRow));
            kernel(lock.Data(), destination, Geometry::InTile(part.x() + toSource.x()),
                   Geometry::InTile(part.y() + toSource.y()), Geometry::InTile(part.x()), Geometry::InTile(part.y()),
                   part.width(), part.height(), &m_opacity);
        });
    });
}

void KLCompositorPrivate::ComposeImage(const QImage& source, ImageTileBlendFunction kernel)
{
    const QPoint toSource = m_geometry.ToSource();
    ForEachDestinationTile([&](char* destination, const QRect& tilePart) {
        kernel(source, destination, tilePart.x() + toSource.x(), tilePart.y() + toSource.y(), Geometry::InTile(tilePart.x()),
               Geometry::InTile(tilePart.y()), tilePart.width(), tilePart.height(), &m_opacity);
    });
}

void KLCompositorPrivate::ComposeMaskedTiles(const Image& source, const Image& mask, KLBlendMaskedRowFunction row,
                                             bool outsideVisible)
{
    const QPoint toSource = m_geometry.ToSource();
    const QPoint toMask = m_geometry.ToMask();
    ForEachDestinationTile([&](char* destination, const QRect& tilePart) {
        Geometry::ForEachTile(tilePart, toSource, [&](const QRect& sourcePart, int sourceColumn, int sourceRow) {
            KLTileReadLock sourceLock(HandleOf(source, sourceColumn, sourceRow));
            const char* sourceTile = sourceLock.Data();
            Geometry::ForEachTile(sourcePart, toMask, [&](const QRect& part, int maskColumn, int maskRow) {
                // Pixels with a mask value all lie in the mask image, so
                // their mask tile is one of its grid.
                const QRect masked = part & m_geometry.Masked();
                KLTileReadLock maskLock(masked.isEmpty() ? nullptr : HandleOf(mask, maskColumn, maskRow));
                const char* maskTile = maskLock.Data();
                // The pixels from x to x + length - 1 of row y.
                const auto compose = [&](int x, int y, int length, const KLRGBA32i* maskPixels) {
                    if (length > 0)
                        row(PixelOf(sourceTile, x + toSource.x(), y + toSource.y()), PixelOf(destination, x, y),
                            maskPixels, length, m_opacity);
                };
                const auto composeVisible = [&](int x, int y, int length) {
                    if (outsideVisible)
                        compose(x, y, length, OpaqueMask());
                };
                // Whole rows of all three tiles follow one another in memory:
                // one call takes the part at once.
                if (masked == part && part.width() == TileSize && Geometry::InTile(part.x()) == 0
                    && Geometry::InTile(part.x() + toSource.x()) == 0 && Geometry::InTile(part.x() + toMask.x()) == 0)
                {
                    compose(part.left(), part.top(), TileSize * part.height(),
                            PixelOf(maskTile, part.left() + toMask.x(), part.top() + toMask.y()));
                    return;
                }
                for (int y = part.top(); y <= part.bottom(); ++y)
                {
                    if (masked.isEmpty() || y < masked.top() || y > masked.bottom())
                    {
                        composeVisible(part.left(), y, part.width());
                        continue;
                    }
                    composeVisible(part.left(), y, masked.left() - part.left());
                    compose(masked.left(), y, masked.width(),
                            PixelOf(maskTile, masked.left() + toMask.x(), y + toMask.y()));
                    composeVisible(masked.right() + 1, y, part.right() - masked.right());
                }
            });
        });
    });
}

void KLCompositorPrivate::ComposeMaskedImage(const QImage& source, const Image& mask,
                                             MaskedImageTileBlendFunction kernel, bool outsideVisible)
{
    const QPoint toSource = m_geometry.ToSource();
    const QPoint toMask = m_geometry.ToMask();
    ForEachDestinationTile([&](char* destination, const QRect& tilePart) {
        Geometry::ForEachTile(tilePart, toMask, [&](const QRect& part, int maskColumn, int maskRow) {
            // The mask rectangle starts at the destination rectangle's corner
            // and the image at a tile boundary, so a part inside a tile of the
            // mask grid has its mask values in its top-left corner; a part
            // that reaches past the mask area's right or bottom edge leaves
            // the rest to the kernel as pixels without a mask value.
            const QRect masked = part & m_geometry.Masked();
            KLTileReadLock maskLock(masked.isEmpty() ? nullptr : HandleOf(mask, maskColumn, maskRow));
            const char* maskTile = maskLock.Data();
            kernel(source, destination, part.x() + toSource.x(), part.y() + toSource.y(), Geometry::InTile(part.x()),
                   Geometry::InTile(part.y()), part.width(), part.height(), &m_opacity, maskTile,
                   Geometry::InTile(part.x() + toMask.x()), Geometry::InTile(part.y() + toMask.y()),
                   masked.isEmpty() ? 0 : masked.width(), masked.isEmpty() ? 0 : masked.height(), outsideVisible);
        });
    });
}
