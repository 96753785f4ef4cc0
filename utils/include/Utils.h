#pragma once

#include "utils_export.h"

namespace Utils
{
// CRC-32 of IEEE 802.3 and zlib. Seed 0 starts a checksum; an earlier result as
// the seed continues it over the concatenated bytes. A length of 0 returns seed.
UTILS_EXPORT unsigned CRC32(unsigned seed, const void* data, unsigned length);
} // namespace Utils
