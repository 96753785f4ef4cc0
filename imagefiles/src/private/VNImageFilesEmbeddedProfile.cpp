#include "VNImageFilesEmbeddedProfile.h"

#include "VNCMSProfile.h"
#include "VNImageFilesFileNumber.h"
#include "VNImageFilesPsdSections.h"
#include "VNImageFilesTiffEntry.h"

#include <QtCore/QVector>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>

#include <lcms2.h>
#include <zlib.h>

namespace
{
// What a file holds of its profile.
struct EmbeddedHeld
{
    // False: the file holds no profile that is checked here.
    bool present = false;
    // Why the profile's framing is damaged; empty when it is whole.
    QString damage;
    // Whether the profile the file holds is the one delivered.
    bool delivered = false;
    // The profile the file holds, when the one delivered is its parts joined
    // in another order; empty otherwise.
    QByteArray joined;
};

EmbeddedHeld EmbeddedDamaged(const QString& damage)
{
    EmbeddedHeld held;
    held.present = true;
    held.damage = damage;
    return held;
}

EmbeddedHeld EmbeddedDamaged(const char* damage)
{
    return EmbeddedDamaged(QString::fromLatin1(damage));
}

// The signature's four characters, without the spaces that fill them out.
QString EmbeddedSpaceName(quint32 space)
{
    char name[4];
    for (int i = 0; i < 4; ++i)
        name[i] = char(space >> (24 - 8 * i));
    return QString::fromLatin1(name, 4).trimmed();
}

// The colour space field of a profile's header.
quint32 EmbeddedSpaceOf(const char* header)
{
    return quint32(VNImageFilesFileNumber(reinterpret_cast<const unsigned char*>(header) + 16, 4, true));
}

EmbeddedHeld EmbeddedWhole(bool delivered)
{
    EmbeddedHeld held;
    held.present = true;
    held.delivered = delivered;
    return held;
}

EmbeddedHeld EmbeddedCompared(const unsigned char* profile, size_t length, const QByteArray& delivered)
{
    return EmbeddedWhole(size_t(delivered.size()) == length && std::memcmp(delivered.constData(), profile, length) == 0);
}

// Inflates the zlib stream, handing each piece to take, which may stop it
// (false); in pieces, so that no length the file claims sizes an
// allocation. True when the stream ended whole, its check included, with
// every piece taken.
bool EmbeddedInflate(const unsigned char* stream, size_t size,
                     const std::function<bool(const unsigned char*, size_t)>& take)
{
    z_stream zip = {};
    if (inflateInit(&zip) != Z_OK)
        return false;
    zip.next_in = const_cast<Bytef*>(stream);
    zip.avail_in = uInt(size);
    unsigned char out[4096];
    int result = Z_OK;
    bool taken = true;
    while (taken && result == Z_OK)
    {
        zip.next_out = out;
        zip.avail_out = sizeof(out);
        result = inflate(&zip, Z_NO_FLUSH);
        const size_t produced = sizeof(out) - zip.avail_out;
        taken = take(out, produced);
        // Input used up before the stream's end.
        if (result == Z_BUF_ERROR || (result == Z_OK && produced == 0 && zip.avail_in == 0))
            result = Z_DATA_ERROR;
    }
    inflateEnd(&zip);
    return taken && result == Z_STREAM_END;
}

// Whether the zlib stream inflates whole, its check included, to exactly
// the delivered bytes; compared as it inflates.
bool EmbeddedInflatesTo(const unsigned char* stream, size_t size, const QByteArray& delivered)
{
    size_t compared = 0;
    const bool whole = EmbeddedInflate(stream, size, [&](const unsigned char* piece, size_t length) {
        const bool same = length <= size_t(delivered.size()) - compared &&
                          std::memcmp(piece, delivered.constData() + compared, length) == 0;
        compared += length;
        return same;
    });
    return whole && compared == size_t(delivered.size());
}

// The colour space of the profile that the zlib stream inflates to, read
// from its header as libpng reads it before the rest; 0 when the stream is
// too short to give it.
quint32 EmbeddedPngSpace(const unsigned char* stream, size_t size)
{
    constexpr int ColourSpaceEnd = 20;
    QByteArray head;
    EmbeddedInflate(stream, size, [&](const unsigned char* piece, size_t length) {
        head.append(reinterpret_cast<const char*>(piece), int(std::min(length, size_t(ColourSpaceEnd - head.size()))));
        return head.size() < ColourSpaceEnd;
    });
    return head.size() < ColourSpaceEnd ? 0 : EmbeddedSpaceOf(head.constData());
}

// The first iCCP chunk before the pixel data; libpng takes no later one.
// The format allows an RGB profile on a colour picture and a grey one on a
// grey picture, and libpng leaves any other out: such a profile is lost.
EmbeddedHeld EmbeddedPng(const unsigned char* bytes, size_t size, const QByteArray& delivered)
{
    // The colour type, in the header chunk, which the decoder found first.
    constexpr size_t ColourTypeAt = 8 + 8 + 9;
    const unsigned colourType = size > ColourTypeAt ? bytes[ColourTypeAt] : 0;
    for (size_t at = 8; at <= size && size - at >= 8;)
    {
        const quint64 length = VNImageFilesFileNumber(bytes + at, 4, true);
        const unsigned char* type = bytes + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            break;
        const bool whole = length + 4 <= size - at - 8;
        if (std::memcmp(type, "iCCP", 4) == 0)
        {
            if (!whole)
                return EmbeddedDamaged("its iCCP chunk is cut short");
            const quint64 crc = VNImageFilesFileNumber(bytes + at + 8 + length, 4, true);
            if (crc32(crc32(0, nullptr, 0), type, uInt(4 + length)) != crc)
                return EmbeddedDamaged("its iCCP chunk fails its CRC");
            // The profile's name, its end, the compression method, then the
            // zlib stream.
            const unsigned char* data = bytes + at + 8;
            const auto* nameEnd = static_cast<const unsigned char*>(std::memchr(data, 0, size_t(length)));
            if (!nameEnd || size_t(nameEnd - data) + 2 > length || nameEnd[1] != 0)
                return EmbeddedDamaged("its iCCP chunk has no compressed profile");
            const size_t stream = size_t(nameEnd - data) + 2;
            const quint32 space = EmbeddedPngSpace(data + stream, size_t(length) - stream);
            using namespace VNImageFilesEmbeddedProfile;
            const quint32 allowed = (colourType & 2) != 0 ? RGB : Grey;
            if (delivered.isEmpty() && space != 0 && space != allowed)
                return EmbeddedDamaged(QStringLiteral("its colour profile is a %1 one, which the format does not "
                                                      "allow on its %2 pixels")
                                           .arg(EmbeddedSpaceName(space), EmbeddedSpaceName(allowed)));
            return EmbeddedWhole(EmbeddedInflatesTo(data + stream, size_t(length) - stream, delivered));
        }
        if (!whole)
            break;
        at += 12 + size_t(length);
    }
    return EmbeddedHeld();
}

// The APP2 segments named ICC_PROFILE before the first scan, as libjpeg's
// marker reader finds them; each holds its number, the count of them all
// and its part of the profile.
EmbeddedHeld EmbeddedJpeg(const unsigned char* bytes, size_t size, const QByteArray& delivered)
{
    static const char tag[] = "ICC_PROFILE";
    struct Part
    {
        int number;
        int count;
        const unsigned char* data;
        size_t length;
    };
    QVector<Part> parts;
    bool numbered = true;
    for (size_t at = 2; at < size;)
    {
        // Bytes between segments and fill bytes before a marker.
        while (at < size && bytes[at] != 0xff)
            ++at;
        while (at < size && bytes[at] == 0xff)
            ++at;
        if (at >= size)
            break;
        const int marker = bytes[at++];
        if (marker == 0xda || marker == 0xd9)
            break;
        // Markers without a segment.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
            continue;
        if (size - at < 2)
            break;
        const size_t length = size_t(VNImageFilesFileNumber(bytes + at, 2, true));
        if (length < 2 || length > size - at)
            break;
        const unsigned char* data = bytes + at + 2;
        const size_t dataLength = length - 2;
        if (marker == 0xe2 && dataLength >= sizeof(tag) && std::memcmp(data, tag, sizeof(tag)) == 0)
        {
            if (dataLength < sizeof(tag) + 2)
                numbered = false;
            else
                parts.append({data[sizeof(tag)], data[sizeof(tag) + 1], data + sizeof(tag) + 2,
                              dataLength - sizeof(tag) - 2});
        }
        at += length;
    }
    if (!numbered)
        return EmbeddedDamaged("one of its ICC_PROFILE chunks has no number");
    if (parts.isEmpty())
        return EmbeddedHeld();
    // Numbers 1 to the count, each once, every chunk giving the same count.
    const int count = parts.isEmpty() ? 0 : parts.first().count;
    QVector<const Part*> ordered(count, nullptr);
    for (const Part& part : parts)
    {
        if (part.count != count || part.number < 1 || part.number > count || ordered[part.number - 1])
            return EmbeddedDamaged("its ICC_PROFILE chunks are not numbered 1 to their count, each once");
        ordered[part.number - 1] = &part;
    }
    if (parts.size() != count)
        return EmbeddedDamaged("some of its ICC_PROFILE chunks are missing");
    // The format numbers the chunks, so the profile is joined by number;
    // ImageMagick joins them in the order in which they stand, which the
    // format leaves free.
    QByteArray joined, standing;
    for (const Part* part : ordered)
        joined.append(reinterpret_cast<const char*>(part->data), int(part->length));
    for (const Part& part : parts)
        standing.append(reinterpret_cast<const char*>(part.data), int(part.length));
    EmbeddedHeld held = EmbeddedWhole(joined == delivered);
    if (!held.delivered && standing == delivered)
        held.joined = joined;
    return held;
}

// The ICC Profile tag (34675) of the first directory, classic or big TIFF.
// libtiff reads its value only as bytes: of another type, the profile is in
// the file but libtiff leaves it out (or hands over values converted to
// bytes, which are not the profile's).
EmbeddedHeld EmbeddedTiff(const unsigned char* bytes, size_t size, const QByteArray& delivered)
{
    constexpr quint64 ProfileTag = 34675;
    const VNImageFilesTiffEntry::Entry entry = VNImageFilesTiffEntry::Find(bytes, size, ProfileTag);
    if (!entry.found)
        return EmbeddedHeld();
    // BYTE, ASCII, SBYTE, UNDEFINED: one byte a value.
    if (entry.type != 1 && entry.type != 2 && entry.type != 6 && entry.type != 7)
        return EmbeddedDamaged("its ICC Profile tag holds values of another type than bytes");
    if (entry.values > size || entry.count > size - entry.values)
        return EmbeddedDamaged("its ICC Profile tag runs past the end of the file");
    return EmbeddedCompared(bytes + entry.values, size_t(entry.count), delivered);
}

EmbeddedHeld EmbeddedPsd(const unsigned char* bytes, size_t size, const QByteArray& delivered)
{
    using namespace VNImageFilesPsdSections;
    size_t at = 0, length = 0;
    switch (FindProfileResource(bytes, size, at, length))
    {
    case ProfileResource::PastSection:
        return EmbeddedDamaged("its profile resource runs past the image resources");
    case ProfileResource::Held:
        return EmbeddedCompared(bytes + at, length, delivered);
    default:
        return EmbeddedHeld();
    }
}

// Whether Little CMS builds a transform from the profile, of samples of its
// own colour space, into sRGB, as the conversion of the picture into the
// working profile does (with a working profile of RGB colours); a profile
// that it reads may still lack what a transform needs. The transform is
// only built, not readied for pixels.
bool EmbeddedTransformBuilds(const QByteArray& icc)
{
    const std::unique_ptr<std::remove_pointer_t<cmsContext>, decltype(&cmsDeleteContext)> context(
        cmsCreateContext(nullptr, nullptr), &cmsDeleteContext);
    if (!context)
        throw std::bad_alloc();
    const auto close = [](cmsHPROFILE profile) {
        if (profile)
            cmsCloseProfile(profile);
    };
    const std::unique_ptr<void, decltype(close)> source(
        cmsOpenProfileFromMemTHR(context.get(), icc.constData(), cmsUInt32Number(icc.size())), close);
    const std::unique_ptr<void, decltype(close)> target(cmsCreate_sRGBProfileTHR(context.get()), close);
    if (!source || !target)
        return false;
    const cmsUInt32Number format = cmsFormatterForColorspaceOfProfile(source.get(), 2, FALSE);
    cmsHTRANSFORM transform = format == 0 ? nullptr
                                          : cmsCreateTransformTHR(context.get(), source.get(), format, target.get(),
                                                                  TYPE_RGB_16, INTENT_PERCEPTUAL,
                                                                  cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    if (!transform)
        return false;
    cmsDeleteTransform(transform);
    return true;
}

EmbeddedHeld EmbeddedHeldBy(const std::string& coder, const unsigned char* bytes, size_t size,
                            const QByteArray& delivered)
{
    if (coder == "PNG")
        return EmbeddedPng(bytes, size, delivered);
    if (coder == "JPEG")
        return EmbeddedJpeg(bytes, size, delivered);
    if (coder == "TIFF")
        return EmbeddedTiff(bytes, size, delivered);
    if (coder == "PSD")
        return EmbeddedPsd(bytes, size, delivered);
    return EmbeddedHeld();
}
} // namespace

namespace VNImageFilesEmbeddedProfile
{
QString Fault(const std::string& coder, const unsigned char* bytes, size_t size, QByteArray& delivered,
              quint32 pixels)
{
    const EmbeddedHeld held = EmbeddedHeldBy(coder, bytes, size, delivered);
    if (!held.damage.isEmpty())
        return held.damage;
    if (held.present && !held.delivered)
    {
        if (held.joined.isEmpty())
            return QStringLiteral("its colour profile could not be read whole");
        delivered = held.joined;
    }
    if (delivered.isEmpty())
        return QString();
    // A profile's header begins with its length; Little CMS reads a shorter
    // one without a word, leaving out the tags that lie past its end.
    const auto* header = reinterpret_cast<const unsigned char*>(delivered.constData());
    if (delivered.size() < 4 || VNImageFilesFileNumber(header, 4, true) > quint64(delivered.size()))
        return QStringLiteral("its colour profile is shorter than the profile's header says");
    VNCMSProfile profile;
    if (!profile.Load(delivered.constData(), delivered.size()))
        return QStringLiteral("its colour profile cannot be read by the colour management");
    // The pixels are converted from the profile as pixels of its colour
    // space: colour pixels taken through a grey profile would lose their
    // colours, and grey pixels taken through an RGB one would take its curves
    // and white, greys that other readers, which show such pixels as plain
    // grey, never give. PNG allows neither; every format keeps that rule.
    const quint32 space = EmbeddedSpaceOf(delivered.constData());
    if (pixels != 0 && space != pixels)
        return QStringLiteral("its colour profile is a %1 one, which does not fit its %2 pixels")
            .arg(EmbeddedSpaceName(space), EmbeddedSpaceName(pixels));
    if (!EmbeddedTransformBuilds(delivered))
        return QStringLiteral("no colour transform can be built from its colour profile");
    return QString();
}
} // namespace VNImageFilesEmbeddedProfile
