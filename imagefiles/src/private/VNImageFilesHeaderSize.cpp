#include "VNImageFilesHeaderSize.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <cstdlib>
#include <limits>

namespace
{
// The header fields read below are at most this far into a text format.
constexpr int TextHeaderBytes = 4096;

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
    quint64 Number(quint64 at, int count) const
    {
        quint64 value = 0;
        for (int i = 0; i < count; ++i)
        {
            const quint64 byte = m_bytes[at + quint64(m_bigEndian ? i : count - 1 - i)];
            value = value << 8 | byte;
        }
        return value;
    }
    unsigned char Byte(quint64 at) const { return m_bytes[at]; }

private:
    const unsigned char* m_bytes;
    size_t m_size;
    bool m_bigEndian;
};

VNImageFilesHeaderSize Known(quint64 columns, quint64 rows)
{
    VNImageFilesHeaderSize size;
    size.known = true;
    size.columns = columns;
    size.rows = rows;
    return size;
}

// A decimal number of a text header, held at the largest value beyond it.
quint64 Decimal(const QString& digits)
{
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok);
    return ok ? value : std::numeric_limits<quint64>::max();
}

// The two sides that the pattern captures in the start of a text header.
VNImageFilesHeaderSize TextSize(const char* bytes, size_t size, const QRegularExpression& sides)
{
    const QRegularExpressionMatch match =
        sides.match(QString::fromLatin1(bytes, int(qMin(size, size_t(TextHeaderBytes)))));
    if (!match.hasMatch())
        return VNImageFilesHeaderSize();
    return Known(Decimal(match.captured(1)), Decimal(match.captured(2)));
}

VNImageFilesHeaderSize PngSize(const HeaderBytes& b)
{
    // The IHDR chunk comes first, right after the signature.
    if (!b.Has(12, 12) || b.Number(12, 4) != 0x49484452u)
        return VNImageFilesHeaderSize();
    return Known(b.Number(16, 4), b.Number(20, 4));
}

VNImageFilesHeaderSize JpegSize(const HeaderBytes& b)
{
    // The segments up to the first frame header; the scans come after it.
    quint64 at = 2;
    while (b.Has(at, 2))
    {
        if (b.Byte(at) != 0xff)
            return VNImageFilesHeaderSize();
        const unsigned char marker = b.Byte(at + 1);
        if (marker == 0xff)
        {
            ++at;
            continue;
        }
        at += 2;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
            continue;
        if (marker == 0xd9 || marker == 0xda || !b.Has(at, 2) || b.Number(at, 2) < 2)
            return VNImageFilesHeaderSize();
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame)
            return b.Has(at, 7) ? Known(b.Number(at + 5, 2), b.Number(at + 3, 2)) : VNImageFilesHeaderSize();
        at += b.Number(at, 2);
    }
    return VNImageFilesHeaderSize();
}

VNImageFilesHeaderSize TiffSize(HeaderBytes b)
{
    // The first directory's width (256) and length (257) tags, in classic
    // or big TIFF layout.
    b.SetBigEndian(b.Byte(0) == 'M');
    const bool big = b.Number(2, 2) == 43;
    const int offsetBytes = big ? 8 : 4;
    const int countBytes = big ? 8 : 2;
    const int entryBytes = big ? 20 : 12;
    if (!b.Has(0, big ? 16 : 8))
        return VNImageFilesHeaderSize();
    const quint64 directory = b.Number(big ? 8 : 4, offsetBytes);
    if (!b.Has(directory, quint64(countBytes)))
        return VNImageFilesHeaderSize();
    const quint64 entries = b.Number(directory, countBytes);
    quint64 columns = 0;
    quint64 rows = 0;
    bool hasColumns = false;
    bool hasRows = false;
    for (quint64 i = 0; i < entries; ++i)
    {
        const quint64 entry = directory + quint64(countBytes) + i * quint64(entryBytes);
        if (!b.Has(entry, quint64(entryBytes)))
            return VNImageFilesHeaderSize();
        const quint64 tag = b.Number(entry, 2);
        if (tag != 256 && tag != 257)
            continue;
        const quint64 type = b.Number(entry + 2, 2);
        const quint64 value = entry + 4 + quint64(offsetBytes);
        const int valueBytes = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
        if (valueBytes == 0)
            return VNImageFilesHeaderSize();
        (tag == 256 ? columns : rows) = b.Number(value, valueBytes);
        (tag == 256 ? hasColumns : hasRows) = true;
    }
    return hasColumns && hasRows ? Known(columns, rows) : VNImageFilesHeaderSize();
}

VNImageFilesHeaderSize BmpSize(HeaderBytes b)
{
    b.SetBigEndian(false);
    if (!b.Has(14, 4))
        return VNImageFilesHeaderSize();
    // The OS/2 header of 12 bytes has 16-bit sides; every later one signed
    // 32-bit sides, the height negative for rows stored top down.
    if (b.Number(14, 4) == 12)
        return b.Has(18, 4) ? Known(b.Number(18, 2), b.Number(20, 2)) : VNImageFilesHeaderSize();
    if (!b.Has(18, 8))
        return VNImageFilesHeaderSize();
    const auto side = [](quint64 field) {
        const qint64 value = qint32(quint32(field));
        return quint64(std::llabs(value));
    };
    return Known(side(b.Number(18, 4)), side(b.Number(22, 4)));
}

VNImageFilesHeaderSize PsdSize(const HeaderBytes& b)
{
    if (!b.Has(14, 8))
        return VNImageFilesHeaderSize();
    return Known(b.Number(18, 4), b.Number(14, 4));
}
} // namespace

VNImageFilesHeaderSize ReadHeaderSize(const std::string& coder, const char* bytes, size_t size)
{
    const HeaderBytes header(bytes, size);
    if (coder == "PNG")
        return PngSize(header);
    if (coder == "JPEG")
        return JpegSize(header);
    if (coder == "TIFF")
        return TiffSize(header);
    if (coder == "BMP")
        return BmpSize(header);
    if (coder == "PSD")
        return PsdSize(header);
    if (coder == "PNM")
    {
        // Width and height follow the magic number, between blanks and
        // comments.
        static const QRegularExpression sides(
            QStringLiteral("^P[1-6](?:\\s|#[^\\n\\r]*)+(\\d+)(?:\\s|#[^\\n\\r]*)+(\\d+)"));
        return TextSize(bytes, size, sides);
    }
    if (coder == "XBM")
    {
        static const QRegularExpression sides(
            QStringLiteral("#define\\s+\\S*_width\\s+(\\d+)[\\s\\S]*?#define\\s+\\S*_height\\s+(\\d+)"));
        return TextSize(bytes, size, sides);
    }
    if (coder == "XPM")
    {
        // The values string: width, height, colours, characters a pixel.
        static const QRegularExpression sides(QStringLiteral("\"\\s*(\\d+)\\s+(\\d+)\\s+\\d+\\s+\\d+"));
        return TextSize(bytes, size, sides);
    }
    return VNImageFilesHeaderSize();
}
