/*
 * Picks by the coder's name how a picture's declared width and height are read from a file's
 * leading bytes. BMP and PSD keep them at fixed places and are read here through HeaderBytes; the
 * other formats go to readers of their own. A header too short for its fields, or a coder not
 * listed, gives a size that is not known. The sides of BMP and PSD pass on without a limit, zero
 * included.
 */
#include "VNImageFilesHeaderSize.h"

#include "VNImageFilesCodecHeaders.h"
#include "VNImageFilesFileNumber.h"
#include "VNImageFilesTextHeaders.h"

#include <cstdlib>

namespace
{
// A view of bytes that the caller keeps alive, with the byte order to read them in.
class HeaderBytes
{
public:
    HeaderBytes(const char* bytes, size_t size, bool bigEndian = true)
        : m_bytes(reinterpret_cast<const unsigned char*>(bytes))
        , m_size(size)
        , m_bigEndian(bigEndian)
    {
    }
    void SetBigEndian(bool bigEndian) { m_bigEndian = bigEndian; }
    bool Has(quint64 at, quint64 count) const { return at <= m_size && count <= m_size - at; }
    // The unsigned number of count bytes at at; callers check Has first.
    quint64 Number(quint64 at, int count) const { return VNImageFilesFileNumber(m_bytes + at, count, m_bigEndian); }

private:
    const unsigned char* m_bytes;
    size_t m_size;
    bool m_bigEndian;
};

VNImageFilesHeaderSize BmpSize(HeaderBytes b)
{
    b.SetBigEndian(false);
    if (!b.Has(14, 4))
        return VNImageFilesHeaderSize();
    // The OS/2 header of 12 bytes has 16-bit sides; every later one signed
    // 32-bit sides, the height negative for rows stored top down.
    if (b.Number(14, 4) == 12)
        return b.Has(18, 4) ? VNImageFilesHeaderSize::Known(b.Number(18, 2), b.Number(20, 2))
                            : VNImageFilesHeaderSize();
    if (!b.Has(18, 8))
        return VNImageFilesHeaderSize();
    // The field is taken as signed and widened before its sign is dropped: 0xFFFFFF9C is -100 and
    // gives 100, and even the lowest 32-bit value has its positive counterpart.
    const auto side = [](quint64 field) {
        const qint64 value = qint32(quint32(field));
        return quint64(std::llabs(value));
    };
    return VNImageFilesHeaderSize::Known(side(b.Number(18, 4)), side(b.Number(22, 4)));
}

VNImageFilesHeaderSize PsdSize(const HeaderBytes& b)
{
    if (!b.Has(14, 8))
        return VNImageFilesHeaderSize();
    // The height is stored before the width, so the columns come from the later field.
    return VNImageFilesHeaderSize::Known(b.Number(18, 4), b.Number(14, 4));
}
} // namespace

VNImageFilesHeaderSize ReadHeaderSize(const std::string& coder, const char* bytes, size_t size)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    if (coder == "PNG")
        return PngHeaderSize(data, size);
    if (coder == "JPEG")
        return JpegHeaderSize(data, size);
    if (coder == "TIFF")
        return TiffHeaderSize(data, size);
    if (coder == "BMP")
        return BmpSize(HeaderBytes(bytes, size));
    if (coder == "PSD")
        return PsdSize(HeaderBytes(bytes, size));
    if (coder == "PNM")
        return PnmHeaderSize(bytes, size);
    if (coder == "XBM")
        return XbmHeaderSize(bytes, size);
    if (coder == "XPM")
        return XpmHeaderSize(bytes, size);
    return VNImageFilesHeaderSize();
}
