#include "Utils.h"

#include <array>
#include <cstdint>

namespace
{
constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();
} // namespace

unsigned Utils::CRC32(unsigned seed, const void* data, unsigned length)
{
    if (length == 0)
        return seed;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t crc = ~static_cast<std::uint32_t>(seed);
    for (unsigned i = 0; i < length; ++i)
        crc = kCrcTable[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}
