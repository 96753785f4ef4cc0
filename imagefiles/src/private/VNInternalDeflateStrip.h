#pragma once
// Raw deflate data of one strip of a longer stream. The strips are deflated
// each on its own, at once on several threads, by libdeflate, which deflates
// a whole buffer as a finished stream; every strip but the last is then left
// open, so that the strips' data put one after another is one deflate
// stream that decodes to the strips' bytes in order.

#include <QtCore/QByteArray>

#include <vector>

struct libdeflate_compressor;

namespace VNInternalDeflateStrip
{
// A deflater of one compression level, kept by a thread from strip to strip
// so that its tables are made once.
class Deflater
{
public:
    // Throws std::bad_alloc when the deflater cannot be made.
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    int Level() const { return m_level; }

    // bytes as raw deflate data in out. A last strip ends the stream; any
    // other is left open: its final block is marked as not final and an
    // empty stored block brings it to a whole byte, where the next strip's
    // data begins. False when the deflated data does not decode to size
    // bytes; out is then undefined.
    bool Deflate(const uchar* bytes, size_t size, bool last, QByteArray& out);

private:
    // Unmarks the final block of the finished stream of length bytes in
    // m_deflated and appends the empty stored block to it; size is what it
    // decodes to.
    bool LeaveOpen(size_t& length, size_t size);

    libdeflate_compressor* m_compressor = nullptr;
    int m_level = 0;
    std::vector<uchar> m_deflated;
    // The decoded strip, written while the blocks of its stream are found.
    std::vector<uchar> m_decoded;
};
} // namespace VNInternalDeflateStrip
