/*
 * Finds the orientation value, 1 to 8, in a JPEG's EXIF block or a TIFF's first directory and
 * moves 32-bit pixels by it. The lookups end in OrientationInDirectory, which answers 1 wherever
 * it finds nothing usable, so callers need no error path. Each turn is described twice, and the
 * two must agree: OrientationUprightPoint maps coordinates, OrientationTurnBlock picks the strides
 * that copy pixels. Write uses the first to find which stored pixels a tile shows and the second
 * to fill it.
 */
#include "VNImageFilesOrientation.h"

#include "KLParallelFor.h"
#include "VNImageFilesFileNumber.h"
#include "VNImageFilesTiffEntry.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{
constexpr quint64 OrientationTag = 0x0112;
constexpr int OrientationExifType = 12;
// Must equal the tile side of the Image alias, because Write computes tile numbers and offsets
// inside a tile from it.
constexpr int OrientationTileSide = 128;

// The TIFF structure of the first EXIF block ("Exif", two zero bytes, then
// a TIFF header and its directories) among the markers before the first
// scan; null when there is none.
const unsigned char* OrientationExifBlock(const unsigned char* bytes, size_t size, size_t& blockSize)
{
    // The literal's own terminator is the second zero byte, so the array has exactly the 6 bytes
    // compared.
    static const char exifName[] = "Exif\0";
    constexpr size_t exifNameSize = 6;
    size_t at = 2;
    // The sizes are unsigned, so at < size has to be tested before the subtraction. Four bytes
    // hold a marker and its length.
    while (at < size && size - at >= 4)
    {
        if (bytes[at] != 0xFF)
            return nullptr;
        const unsigned char marker = bytes[at + 1];
        // Fill bytes before a marker, and the markers without a length.
        if (marker == 0xFF)
        {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
        {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return nullptr;
        const size_t length = size_t(VNImageFilesFileNumber(bytes + at + 2, 2, true));
        // The length counts its own two bytes but not the marker's. Below 2, the payload size
        // would wrap round; above the rest of the file, the payload would be read past its end.
        if (length < 2 || length > size - at - 2)
            return nullptr;
        const unsigned char* payload = bytes + at + 4;
        const size_t payloadSize = length - 2;
        // Other data may use the same marker under another name, so such a segment is passed over
        // and the walk goes on.
        if (marker == 0xE1 && payloadSize > exifNameSize && std::memcmp(payload, exifName, exifNameSize) == 0)
        {
            blockSize = payloadSize - exifNameSize;
            return payload + exifNameSize;
        }
        at += 2 + length;
    }
    return nullptr;
}

int OrientationInDirectory(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size)
{
    const unsigned char* header = size >= 8 ? bytes(0, 8) : nullptr;
    // The marks of little-endian and big-endian TIFF, classic (*) and BigTIFF (+). They contain
    // zero bytes, hence memcmp and not a string comparison.
    if (!header || (std::memcmp(header, "II*\0", 4) != 0 && std::memcmp(header, "MM\0*", 4) != 0 &&
                    std::memcmp(header, "II+\0", 4) != 0 && std::memcmp(header, "MM\0+", 4) != 0))
        return 1;
    const VNImageFilesTiffEntry::Entry entry = VNImageFilesTiffEntry::Find(bytes, size, OrientationTag);
    quint64 value = 0;
    // The range is tested on the 64-bit value, before the cast to int could cut a large number
    // down to one between 1 and 8.
    if (!entry.found || !VNImageFilesTiffEntry::Integer(bytes, size, entry, 0, value) || value < 1 || value > 8)
        return 1;
    return int(value);
}

int OrientationInDirectory(const unsigned char* bytes, size_t size)
{
    return OrientationInDirectory(VNImageFilesTiffEntry::InMemory(bytes, size), size);
}

// Where stored point (x, y) of a picture of the stored size lies upright.
QPoint OrientationUprightPoint(const QPoint& p, const QSize& stored, int orientation)
{
    // The last column and row, from which mirrored coordinates count back. In a stored 4 x 3
    // picture of orientation 6, point (0, 0) goes to (2 - 0, 0) = (2, 0), the top right corner of
    // the upright 3 x 4 picture.
    const int right = stored.width() - 1;
    const int bottom = stored.height() - 1;
    switch (orientation)
    {
    case 2:
        return QPoint(right - p.x(), p.y());
    case 3:
        return QPoint(right - p.x(), bottom - p.y());
    case 4:
        return QPoint(p.x(), bottom - p.y());
    case 5:
        return QPoint(p.y(), p.x());
    case 6:
        return QPoint(bottom - p.y(), p.x());
    case 7:
        return QPoint(bottom - p.y(), right - p.x());
    case 8:
        return QPoint(p.y(), right - p.x());
    default:
        return p;
    }
}

// The orientation that turns an upright picture back as stored: each turn
// undoes itself but the quarter turns, which undo each other.
int OrientationInverse(int orientation)
{
    return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
}

// Two opposite corners are enough, as each turn keeps a rectangle's sides parallel to the axes;
// min and max put them in order again after a mirroring. Empty areas must leave first: the corners
// of QRect() are (0, 0) and (-1, -1), which the ordering would make a 2 x 2 area.
template <class Map>
QRect OrientationMapArea(const QRect& area, const Map& map)
{
    if (area.isEmpty())
        return QRect();
    const QPoint a = map(area.topLeft());
    const QPoint b = map(area.bottomRight());
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// The upright block of a stored block of width x height pixels: row y of
// the upright block is a row or a column of the stored one, walked forward
// or back, so each is one strided pass.
void OrientationTurnBlock(int orientation, const quint32* from, ptrdiff_t fromStride, int width, int height,
                          quint32* to, ptrdiff_t toStride)
{
    // Strides count pixels, not bytes, and are signed because several turns walk backwards.
    const ptrdiff_t lastRow = ptrdiff_t(height - 1) * fromStride;
    const ptrdiff_t lastColumn = width - 1;
    // Upright pixel (x, y) is from[origin + y * down + x * across].
    ptrdiff_t origin = 0;
    ptrdiff_t across = 1;
    ptrdiff_t down = fromStride;
    switch (orientation)
    {
    case 2:
        origin = lastColumn, across = -1, down = fromStride;
        break;
    case 3:
        origin = lastRow + lastColumn, across = -1, down = -fromStride;
        break;
    case 4:
        origin = lastRow, across = 1, down = -fromStride;
        break;
    case 5:
        origin = 0, across = fromStride, down = 1;
        break;
    case 6:
        // For a packed 4 x 3 block the origin is 8 and across is -4, so the first upright row
        // takes pixels 8, 4, 0: the left column from the bottom up.
        origin = lastRow, across = -fromStride, down = 1;
        break;
    case 7:
        origin = lastRow + lastColumn, across = -fromStride, down = -1;
        break;
    case 8:
        origin = lastColumn, across = fromStride, down = -1;
        break;
    default:
        break;
    }
    const bool swapped = VNImageFilesOrientation::SwapsSides(orientation);
    const int columns = swapped ? height : width;
    const int rows = swapped ? width : height;
    for (int y = 0; y < rows; ++y, to += toStride)
    {
        const quint32* pixel = from + origin + ptrdiff_t(y) * down;
        // Orientations 1 and 4 keep each row's pixels in forward order, so a whole row is copied
        // at once.
        if (across == 1)
        {
            std::memcpy(to, pixel, size_t(columns) * sizeof(quint32));
            continue;
        }
        for (int x = 0; x < columns; ++x, pixel += across)
            to[x] = *pixel;
    }
}
} // namespace

namespace VNImageFilesOrientation
{
int Of(const std::string& coder, const unsigned char* bytes, size_t size)
{
    if (!bytes)
        return 1;
    if (coder == "TIFF")
        return OrientationInDirectory(bytes, size);
    if (coder != "JPEG" || size < 4)
        return 1;
    size_t blockSize = 0;
    // Offsets in an EXIF block count from its own TIFF header, so the block is searched as if it
    // were a whole file.
    const unsigned char* block = OrientationExifBlock(bytes, size, blockSize);
    return block ? OrientationInDirectory(block, blockSize) : 1;
}

int OfTiff(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size)
{
    return OrientationInDirectory(bytes, size);
}

QString TiffTurnFault(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size, quint64* at, int* width)
{
    const VNImageFilesTiffEntry::Entry entry = VNImageFilesTiffEntry::Find(bytes, size, OrientationTag);
    quint64 value = 0;
    // Only an entry with a count of exactly one is reported. On this return, at and width keep the
    // values they had.
    if (!entry.found || entry.count != 1 || !VNImageFilesTiffEntry::Integer(bytes, size, entry, 0, value) ||
        (value >= 1 && value <= 8))
        return QString();
    if (at)
        *at = entry.values;
    if (width)
        *width = VNImageFilesTiffEntry::TypeWidth(entry.type);
    return QStringLiteral("its Orientation %1 names no turn").arg(value);
}

bool SwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

QSize UprightSize(const QSize& stored, int orientation)
{
    return SwapsSides(orientation) ? stored.transposed() : stored;
}

QRect UprightArea(const QRect& storedArea, const QSize& stored, int orientation)
{
    return OrientationMapArea(storedArea,
                              [&](const QPoint& p) { return OrientationUprightPoint(p, stored, orientation); });
}

QRect StoredArea(const QRect& uprightArea, const QSize& stored, int orientation)
{
    // Going back is the inverse turn applied to the upright picture, so the size passed must be
    // the upright one. For stored 4 x 3 and orientation 6, upright (2, 0) under orientation 8 in a
    // 3 x 4 picture gives (0, 2 - 2) = (0, 0).
    return UprightArea(uprightArea, UprightSize(stored, orientation), OrientationInverse(orientation));
}

void Write(Image& upright, const QSize& stored, int orientation, const QRect& storedArea, const uchar* block,
           size_t stride)
{
    const QRect area = UprightArea(storedArea, stored, orientation) & upright.GetRect();
    if (area.isEmpty())
        return;
    std::vector<QPoint> tiles;
    // Both ends are inclusive: columns 100 to 300 touch tiles 0 to 2.
    for (int ty = area.top() / OrientationTileSide; ty <= area.bottom() / OrientationTileSide; ++ty)
        for (int tx = area.left() / OrientationTileSide; tx <= area.right() / OrientationTileSide; ++tx)
            tiles.emplace_back(tx, ty);
    // Each index stands for a different tile, so parallel calls share only data they read and
    // never write the same pixels.
    const auto tile = [&](int index) {
        const QPoint at = tiles[size_t(index)];
        const QRect part =
            area & QRect(at * OrientationTileSide, QSize(OrientationTileSide, OrientationTileSide));
        const QRect from = StoredArea(part, stored, orientation);
        KLTileWriteLock lock(upright.GetTile(quint32(at.x()), quint32(at.y()))->data());
        auto* pixels = reinterpret_cast<quint32*>(lock.Data());
        if (!pixels)
            throw std::bad_alloc();
        // The block begins at storedArea's top left corner, not at the picture's, so that corner
        // is subtracted.
        const auto* first = reinterpret_cast<const quint32*>(block) +
                            size_t(from.top() - storedArea.top()) * stride + size_t(from.left() - storedArea.left());
        // The target starts at the part's place inside its tile: for left 130 and top 5, that is 5
        // * 128 + 2.
        OrientationTurnBlock(orientation, first, ptrdiff_t(stride), from.width(), from.height(),
                             pixels + (part.top() % OrientationTileSide) * OrientationTileSide +
                                 part.left() % OrientationTileSide,
                             OrientationTileSide);
    };
    // A single tile is written on the calling thread, without the cost of the pool.
    if (tiles.size() == 1)
        tile(0);
    else
        KLParallelFor(int(tiles.size()), tile);
}

QImage Upright(const QImage& stored, int orientation)
{
    // Values outside 2 to 8 and images that are not 32 bits deep come back unchanged, in their own
    // format.
    if (orientation < 2 || orientation > 8 || stored.isNull() || stored.depth() != 32)
        return stored;
    QImage upright(UprightSize(stored.size(), orientation), QImage::Format_ARGB32);
    // QImage is null when its memory cannot be had; the caller receives that null image.
    if (upright.isNull())
        return upright;
    OrientationTurnBlock(orientation, reinterpret_cast<const quint32*>(stored.constBits()),
                         ptrdiff_t(stored.bytesPerLine() / 4), stored.width(), stored.height(),
                         reinterpret_cast<quint32*>(upright.bits()), ptrdiff_t(upright.bytesPerLine() / 4));
    return upright;
}

void MarkUpright(QList<VNEXIFElement>& exif)
{
    for (VNEXIFElement& element : exif)
        if (element.GetType() == OrientationExifType)
            element.SetValue(QStringLiteral("1"));
}
} // namespace VNImageFilesOrientation
