#include "VNInternalDeflateStrip.h"

#include <libdeflate.h>
#include <zlib.h>

#include <limits>
#include <new>

namespace VNInternalDeflateStrip
{
Deflater::Deflater(int level)
    : m_compressor(libdeflate_alloc_compressor(level))
    , m_level(level)
{
    if (!m_compressor)
        throw std::bad_alloc();
}

Deflater::~Deflater()
{
    libdeflate_free_compressor(m_compressor);
}

bool Deflater::Deflate(const uchar* bytes, size_t size, bool last, QByteArray& out)
{
    // Room for the worst case, and for the byte and the empty stored block
    // that leave the stream open. The strip is deflated into the deflater's
    // own buffer, used again strip after strip, and copied out at its size.
    const size_t bound = libdeflate_deflate_compress_bound(m_compressor, size) + 5;
    if (bound > size_t(std::numeric_limits<int>::max()))
        return false;
    if (m_deflated.size() < bound)
        m_deflated.resize(bound);
    size_t length = libdeflate_deflate_compress(m_compressor, bytes, size, m_deflated.data(), bound);
    if (length == 0 || !(last || LeaveOpen(length, size)))
        return false;
    out = QByteArray(reinterpret_cast<const char*>(m_deflated.data()), int(length));
    return true;
}

// libdeflate tells neither where its final block starts nor where its data
// ends within the last byte; zlib's inflate, stopped at every block's end,
// tells both. The stream is decoded once for that.
bool Deflater::LeaveOpen(size_t& length, size_t size)
{
    if (m_decoded.size() < size + 1)
        m_decoded.resize(size + 1);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        throw std::bad_alloc();
    uchar* const stream = m_deflated.data();
    z.next_in = stream;
    z.avail_in = uInt(length);
    z.next_out = m_decoded.data();
    z.avail_out = uInt(size + 1);
    // Bit positions from the stream's start: of the final block's header,
    // and just after its end-of-block code.
    qint64 finalBlock = 0;
    qint64 end = -1;
    int result = Z_OK;
    while (result == Z_OK)
    {
        result = inflate(&z, Z_BLOCK);
        // Stopped just after a block: data_type holds the bits of the last
        // byte read that are not yet used, plus 64 when that block was the
        // final one and 128 at a block's end.
        if (result == Z_OK && (z.data_type & 128))
        {
            const qint64 position = qint64(z.total_in) * 8 - (z.data_type & 7);
            if (z.data_type & 64)
                end = position;
            else
                finalBlock = position;
        }
    }
    const bool decoded = result == Z_STREAM_END && z.total_in == uLong(length) && z.total_out == uLong(size);
    inflateEnd(&z);
    const qint64 bits = qint64(length) * 8;
    if (!decoded || end <= bits - 8 || end > bits || finalBlock >= end)
        return false;
    // The final block's first bit marks it as final.
    stream[finalBlock / 8] &= uchar(~(1u << (finalBlock % 8)));
    // The bits after the end-of-block code start an empty stored block: a
    // header of three zero bits (not final, stored), zeros up to the next
    // byte, then the lengths 0 and its complement. A header that does not
    // fit in the last byte goes on in a byte of zeros.
    const int used = int(end - (bits - 8));
    stream[length - 1] &= uchar((1u << used) - 1);
    if (8 - used < 3)
        stream[length++] = 0;
    for (const uchar byte : {0x00, 0x00, 0xff, 0xff})
        stream[length++] = byte;
    return true;
}
} // namespace VNInternalDeflateStrip
