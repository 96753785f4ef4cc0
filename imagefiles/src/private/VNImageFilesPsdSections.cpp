#include "VNImageFilesPsdSections.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace VNImageFilesPsdSections
{
namespace
{
using PsdCount = std::uint64_t;

// The product, or the largest count when it does not fit: a count that large
// never fits in a file either.
PsdCount PsdTimes(PsdCount a, PsdCount b)
{
    if (a != 0 && b > std::numeric_limits<PsdCount>::max() / a)
        return std::numeric_limits<PsdCount>::max();
    return a * b;
}

PsdCount PsdPlus(PsdCount a, PsdCount b)
{
    return b > std::numeric_limits<PsdCount>::max() - a ? std::numeric_limits<PsdCount>::max() : a + b;
}

// Big-endian fields read in order from a stretch of the file; nothing is read
// or passed over beyond the stretch's end.
class PsdStretch
{
public:
    PsdStretch(const unsigned char* bytes, PsdCount begin, PsdCount end)
        : m_bytes(bytes)
        , m_end(end)
        , m_at(begin)
    {
    }

    PsdCount Left() const { return m_end - m_at; }
    PsdCount At() const { return m_at; }

    bool Read(int width, PsdCount& value)
    {
        if (Left() < PsdCount(width))
            return false;
        value = 0;
        for (int i = 0; i < width; ++i)
            value = value << 8 | m_bytes[m_at++];
        return true;
    }

    bool Skip(PsdCount count)
    {
        if (count > Left())
            return false;
        m_at += count;
        return true;
    }

    // The next count bytes as a stretch of their own, which this one passes.
    bool Take(PsdCount count, PsdStretch& part)
    {
        if (count > Left())
            return false;
        part = PsdStretch(m_bytes, m_at, m_at + count);
        m_at += count;
        return true;
    }

private:
    const unsigned char* m_bytes;
    PsdCount m_end;
    PsdCount m_at;
};

// The layer records and, after them, the channel data that their lengths
// declare, all within the layer information of the section.
bool PsdLayersFit(PsdStretch& section, int lengthWidth)
{
    PsdCount length = 0;
    PsdStretch info(nullptr, 0, 0);
    if (section.Left() == 0)
        return true;
    if (!section.Read(lengthWidth, length) || !section.Take(length, info))
        return false;
    if (info.Left() == 0)
        return true;
    PsdCount count = 0;
    if (!info.Read(2, count))
        return false;
    // A negative count only says that the first alpha channel holds the
    // merged picture's transparency.
    const int layers = std::abs(int(std::int16_t(std::uint16_t(count))));
    PsdCount channelBytes = 0;
    for (int layer = 0; layer < layers; ++layer)
    {
        PsdCount channels = 0;
        // Top, left, bottom, right.
        if (!info.Skip(16) || !info.Read(2, channels))
            return false;
        for (PsdCount channel = 0; channel < channels; ++channel)
        {
            PsdCount bytes = 0;
            if (!info.Skip(2) || !info.Read(lengthWidth, bytes))
                return false;
            channelBytes = PsdPlus(channelBytes, bytes);
        }
        // Blend signature and key, opacity, clipping, flags, filler; then the
        // extra data (mask, blending ranges, name, tagged blocks).
        PsdCount extra = 0;
        if (!info.Skip(12) || !info.Read(4, extra) || !info.Skip(extra))
            return false;
    }
    return info.Skip(channelBytes);
}

// The merged picture: the bytes that its compression needs for every row of
// every channel. Compressions whose length only the decoder finds (ZIP) need
// their first byte.
bool PsdImageDataFits(PsdStretch& file, int version, PsdCount channels, PsdCount height, PsdCount width,
                      PsdCount depth)
{
    PsdCount compression = 0;
    if (!file.Read(2, compression))
        return false;
    const PsdCount rows = PsdTimes(channels, height);
    if (compression == 0)
        return file.Skip(PsdTimes(rows, PsdPlus(PsdTimes(width, depth), 7) / 8));
    if (compression == 1)
    {
        const int countWidth = version == 2 ? 4 : 2;
        if (PsdTimes(rows, PsdCount(countWidth)) > file.Left())
            return false;
        PsdCount packed = 0;
        for (PsdCount row = 0; row < rows; ++row)
        {
            PsdCount bytes = 0;
            file.Read(countWidth, bytes);
            packed = PsdPlus(packed, bytes);
        }
        return file.Skip(packed);
    }
    return file.Left() > 0;
}

// The image resources of a PSD or PSB file, after its header and its colour
// mode data; false when the file does not hold them.
bool PsdImageResources(const unsigned char* bytes, size_t size, PsdStretch& resources)
{
    PsdStretch file(bytes, 0, PsdCount(size));
    PsdCount length = 0;
    return file.Skip(26) && file.Read(4, length) && file.Skip(length) && file.Read(4, length) &&
           file.Take(length, resources);
}
} // namespace

const char* Shortfall(const unsigned char* bytes, size_t size)
{
    PsdStretch file(bytes, 0, PsdCount(size));
    PsdCount version = 0, channels = 0, height = 0, width = 0, depth = 0;
    // Signature, version, six reserved bytes, channels, height, width, depth,
    // colour mode: 26 bytes.
    if (!file.Skip(4) || !file.Read(2, version) || !file.Skip(6) || !file.Read(2, channels) || !file.Read(4, height) ||
        !file.Read(4, width) || !file.Read(2, depth) || !file.Skip(2))
        return "header";
    if (version != 1 && version != 2)
        return nullptr;
    PsdCount length = 0;
    if (!file.Read(4, length) || !file.Skip(length))
        return "colour mode data";
    if (!file.Read(4, length) || !file.Skip(length))
        return "image resources";
    const int lengthWidth = version == 2 ? 8 : 4;
    PsdStretch section(nullptr, 0, 0);
    if (!file.Read(lengthWidth, length) || !file.Take(length, section))
        return "layer and mask information";
    if (!PsdLayersFit(section, lengthWidth))
        return "layer records and their channel data";
    if (!PsdImageDataFits(file, int(version), channels, height, width, depth))
        return "image data";
    return nullptr;
}

ProfileResource FindProfileResource(const unsigned char* bytes, size_t size, size_t& at, size_t& length)
{
    constexpr PsdCount ProfileId = 1039;
    PsdStretch resources(nullptr, 0, 0);
    if (!PsdImageResources(bytes, size, resources))
        return ProfileResource::Absent;
    PsdCount signature = 0, id = 0, nameLength = 0, dataLength = 0;
    // "8BIM".
    while (resources.Read(4, signature) && signature == 0x3842494d)
    {
        // The name's length byte and its characters take an even count.
        if (!resources.Read(2, id) || !resources.Read(1, nameLength) || !resources.Skip(nameLength | 1) ||
            !resources.Read(4, dataLength))
            return ProfileResource::Absent;
        if (id == ProfileId)
        {
            if (dataLength > resources.Left())
                return ProfileResource::PastSection;
            at = size_t(resources.At());
            length = size_t(dataLength);
            return ProfileResource::Held;
        }
        if (!resources.Skip(dataLength + (dataLength & 1)))
            return ProfileResource::Absent;
    }
    return ProfileResource::Absent;
}
} // namespace VNImageFilesPsdSections
