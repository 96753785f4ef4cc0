/*
 * Reads BMP header fields at fixed offsets to settle whether the bytes must be rewritten or
 * refused, and whether their alpha counts. TakeWindowsForm replaces the blob's contents only after
 * its checks have passed, so an empty result covers both a finished rewrite and a blob left alone.
 * HasAlpha only inspects the bytes it is given.
 */
#include "VNImageFilesBmpHeader.h"

#include "VNImageFilesFileNumber.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace VNImageFilesBmpHeader
{
namespace
{
constexpr size_t BmpFileHeader = 14;
constexpr size_t WindowsHeader = 40;
constexpr size_t Os2Header = 64;

quint64 BmpNumber(const unsigned char* bytes, size_t at, int width)
{
    return VNImageFilesFileNumber(bytes + at, width, false);
}

void PutBmpNumber(unsigned char* bytes, size_t at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = (unsigned char)(value >> (8 * i));
}
} // namespace

QString TakeWindowsForm(Magick::Blob& blob)
{
    const auto* bytes = static_cast<const unsigned char*>(blob.data());
    const size_t size = blob.length();
    // Too short for a header: the header check refuses it.
    if (size < BmpFileHeader + 4)
        return QString();
    const quint64 headerSize = BmpNumber(bytes, BmpFileHeader, 4);
    // Sizes 12, 40, 52, 56 and anything from 64 up get past this test; 16 or 48, for example, are
    // refused.
    if (headerSize > 12 && headerSize < Os2Header && headerSize != 40 && headerSize != 52 && headerSize != 56)
        return QStringLiteral("its BMP header of %1 bytes is of no version that is read").arg(headerSize);
    if (headerSize != Os2Header || size < BmpFileHeader + Os2Header)
        return QString();
    // Run lengths of 8 and 4 bits mean the same in both; 3 and 4 do not.
    const quint64 compression = BmpNumber(bytes, 30, 4);
    if (compression > 2)
        return QStringLiteral("its OS/2 compression %1 is not supported").arg(compression);
    const quint64 pixels = BmpNumber(bytes, 10, 4);
    // Keeps the subtraction below from wrapping: an offset of at least 78 is still at least 54
    // once 24 is taken off.
    if (pixels < BmpFileHeader + Os2Header)
        return QStringLiteral("its pixels are said to start within its header");
    const size_t dropped = Os2Header - WindowsHeader;
    const size_t length = size - dropped;
    auto* rewritten = static_cast<unsigned char*>(std::malloc(length));
    if (!rewritten)
        throw std::bad_alloc();
    std::memcpy(rewritten, bytes, BmpFileHeader + WindowsHeader);
    std::memcpy(rewritten + BmpFileHeader + WindowsHeader, bytes + BmpFileHeader + Os2Header,
                size - BmpFileHeader - Os2Header);
    PutBmpNumber(rewritten, 2, quint32(std::min<quint64>(length, 0xffffffffu)));
    // With 256 palette entries of four bytes, pixels at 14 + 64 + 1024 = 1102 are now at 1078.
    PutBmpNumber(rewritten, 10, quint32(pixels - dropped));
    PutBmpNumber(rewritten, BmpFileHeader, quint32(WindowsHeader));
    // The blob takes over the buffer and releases it with free, which is why it came from malloc;
    // the old bytes must not be read after this.
    blob.updateNoCopy(rewritten, length, Magick::Blob::MallocAllocator);
    return QString();
}

bool HasAlpha(const unsigned char* bytes, size_t size)
{
    if (size < BmpFileHeader + WindowsHeader)
        return true;
    const quint64 headerSize = BmpNumber(bytes, BmpFileHeader, 4);
    const quint64 bitsPerPixel = BmpNumber(bytes, 28, 2);
    const quint64 compression = BmpNumber(bytes, 30, 4);
    if (headerSize < WindowsHeader || (bitsPerPixel != 16 && bitsPerPixel != 32))
        return true;
    // Plain 16 and 32-bit pixels leave their top bits unused.
    if (compression == 0)
        return false;
    // The alpha mask follows the colour masks: in the header from its 56-byte
    // version on, or after a 40-byte header with alpha bit fields.
    constexpr size_t alphaMask = BmpFileHeader + 52;
    // The mask starts at offset 66, so 70 bytes are needed; a shorter file counts as having no
    // alpha.
    if ((compression == 3 && headerSize >= 56) || compression == 6)
        return size >= alphaMask + 4 && BmpNumber(bytes, alphaMask, 4) != 0;
    // Bit fields under a header shorter than 56 bytes give false here; any other compression gives
    // true.
    return compression != 3;
}
} // namespace VNImageFilesBmpHeader
