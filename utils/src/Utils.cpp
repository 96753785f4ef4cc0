/*
 * Computes the checksum from tables built at compile time: eight bytes a step while they last,
 * then the remaining bytes singly.
 */
#include "Utils.h"

#include <QtCore/QtGlobal>

#include <array>
#include <cstdint>
#include <cstring>

namespace
{
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

// Table 0 is the standard byte table; table k advances a byte's value by k
// further zero bytes, so that eight bytes are taken in one step.
constexpr CrcTables MakeCrcTables()
{
    CrcTables tables{};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t c = i;
        // One shift for each bit, lowest first. For i = 0x80, seven shifts leave 1 and the eighth
        // gives 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (std::size_t k = 1; k < tables.size(); ++k)
    {
        for (std::uint32_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFFu];
    }
    return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

std::uint32_t CrcByte(std::uint32_t crc, unsigned char byte)
{
    return kCrcTables[0][(crc ^ byte) & 0xFFu] ^ (crc >> 8);
}
} // namespace

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the eight-byte step reads little-endian words");

unsigned Utils::CRC32(unsigned seed, const void* data, unsigned length)
{
    if (length == 0)
        return seed;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Undoes the inversion of the final return, so an earlier result continues as if the bytes had
    // come in one call; seed 0 becomes all ones.
    std::uint32_t crc = ~static_cast<std::uint32_t>(seed);
    for (; length >= 8; bytes += 8, length -= 8)
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        // memcpy lets data start at any alignment.
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + 4, 4);
        low ^= crc;
        // The first byte has seven more behind it in this step and so uses table 7; the last uses
        // table 0.
        crc = kCrcTables[7][low & 0xFFu] ^ kCrcTables[6][(low >> 8) & 0xFFu] ^ kCrcTables[5][(low >> 16) & 0xFFu]
              ^ kCrcTables[4][low >> 24] ^ kCrcTables[3][high & 0xFFu] ^ kCrcTables[2][(high >> 8) & 0xFFu]
              ^ kCrcTables[1][(high >> 16) & 0xFFu] ^ kCrcTables[0][high >> 24];
    }
    // At most seven bytes remain: a length of 19 takes two steps of eight and three single bytes.
    for (; length > 0; ++bytes, --length)
        crc = CrcByte(crc, *bytes);
    return ~crc;
}
