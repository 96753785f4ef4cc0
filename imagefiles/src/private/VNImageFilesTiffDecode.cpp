#include "VNImageFilesTiffDecode.h"

#include "VNImageFilesCodecHeaders.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace VNImageFilesTiffDecode
{
namespace
{
// A band holds at least this many rows where strips or tiles are shorter,
// so that the importing and the progress are not paid for row by row.
constexpr uint32_t LeastBandRows = 64;

// What libtiff said during the decode.
struct Heard
{
    QString error;
    QList<Warning> warnings;
};

QString Formatted(const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    return QString::fromUtf8(text);
}

int KeepError(TIFF*, void* context, const char*, const char* format, va_list arguments)
{
    const QString text = Formatted(format, arguments);
    auto* heard = static_cast<Heard*>(context);
    if (heard->error.isEmpty())
        heard->error = text;
    return 1;
}

int KeepWarning(TIFF*, void* context, const char* module, const char* format, va_list arguments)
{
    static_cast<Heard*>(context)->warnings.append(
        {QString::fromUtf8(module ? module : ""), Formatted(format, arguments)});
    return 1;
}

// The fields of the first directory that choose the decode.
struct Fields
{
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasPhotometric = false;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t inkSet = INKSET_CMYK;
    uint16_t horizontal = 1;
    uint16_t vertical = 1;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t extraCount = 0;
    // The first extra sample's meaning; alpha of some kind when there is one.
    uint16_t firstExtra = EXTRASAMPLE_UNSPECIFIED;
};

Fields ReadFields(TIFF* tiff)
{
    Fields fields;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &fields.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &fields.height);
    fields.hasPhotometric = TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &fields.photometric) == 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &fields.compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &fields.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &fields.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &fields.format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &fields.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &fields.inkSet);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &fields.horizontal, &fields.vertical);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &fields.orientation);
    const uint16_t* extra = nullptr;
    if (TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &fields.extraCount, &extra) == 1 && fields.extraCount > 0 &&
        extra)
        fields.firstExtra = extra[0];
    else
        fields.extraCount = 0;
    return fields;
}

// The channels of a layout whose samples the picture takes as the file
// stores them: grey, RGB or CMYK inks of 8, 16 or 32 bits of unsigned
// integers, with the first extra sample as alpha whatever it declares, as
// ImageMagick's coder takes it; null for any other layout.
const char* StoredChannels(const Fields& fields)
{
    if (!fields.hasPhotometric || fields.format != SAMPLEFORMAT_UINT ||
        (fields.bits != 8 && fields.bits != 16 && fields.bits != 32) || fields.extraCount > fields.samples)
        return nullptr;
    const int colour = fields.samples - fields.extraCount;
    const bool alpha = fields.extraCount > 0;
    if (fields.photometric == PHOTOMETRIC_MINISBLACK && colour == 1)
        return alpha ? "IA" : "I";
    if (fields.photometric == PHOTOMETRIC_RGB && colour == 3)
        return alpha ? "RGBA" : "RGB";
    if (fields.photometric == PHOTOMETRIC_SEPARATED && fields.inkSet == INKSET_CMYK && colour == 4)
        return alpha ? "CMYKA" : "CMYK";
    return nullptr;
}

// The layouts whose colours ImageMagick's coder gets wrong without a word
// and that only libtiff's RGBA interface decodes.
bool MagickMisreads(const Fields& fields)
{
    const bool jpeg = fields.compression == COMPRESSION_JPEG || fields.compression == COMPRESSION_OJPEG;
    const bool subsampled =
        fields.photometric == PHOTOMETRIC_YCBCR && !jpeg && (fields.horizontal != 1 || fields.vertical != 1);
    return subsampled || (fields.photometric == PHOTOMETRIC_MINISWHITE && (fields.bits == 2 || fields.bits == 4));
}

// Rows a band: whole strips or rows of tiles, at least LeastBandRows of
// them where the picture has as many.
uint32_t BandRows(uint32_t unit, uint32_t height)
{
    if (unit == 0 || unit >= height)
        return height;
    const uint32_t units = std::max<uint32_t>(1, (LeastBandRows + unit - 1) / unit);
    return uint32_t(std::min<uint64_t>(uint64_t(unit) * units, height));
}

Result Failure(Result result, const Heard& heard, const QString& fallback)
{
    result.outcome = Outcome::Failed;
    result.fault = heard.error.isEmpty() ? fallback : heard.error;
    return result;
}

// Decodes through libtiff's RGBA interface, in the file's own orientation
// so that the rows come as stored.
Result DecodeRgba(TIFF* tiff, const Fields& fields, const Heard& heard, const Begin& begin, const Band& band)
{
    Result result;
    // Told that an unassociated alpha is associated, libtiff leaves the
    // colours as stored instead of multiplying them by it.
    if (fields.extraCount > 0 && fields.firstExtra == EXTRASAMPLE_UNASSALPHA)
    {
        uint16_t count = 0;
        const uint16_t* extra = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &extra) == 1 && count > 0 && extra)
        {
            std::vector<uint16_t> declared(extra, extra + count);
            declared[0] = EXTRASAMPLE_ASSOCALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, count, declared.data());
        }
    }
    TIFFRGBAImage image;
    char refusal[1024] = "";
    // Stopping at the first strip or tile that fails, rather than leaving
    // its pixels as they were.
    if (!TIFFRGBAImageBegin(&image, tiff, 1, refusal))
        return Failure(result, heard, QString::fromUtf8(refusal));
    // Ended however the decode ends, also by an exception of a band.
    const std::unique_ptr<TIFFRGBAImage, decltype(&TIFFRGBAImageEnd)> ended(&image, &TIFFRGBAImageEnd);
    image.req_orientation = fields.orientation;
    Samples samples;
    samples.channels = image.alpha != 0 ? "RGBA" : "RGBP";
    // libtiff calls an unspecified extra sample an associated alpha, while
    // the reader takes it as ImageMagick's coder does, as unassociated.
    samples.associated = image.alpha != 0 && fields.firstExtra == EXTRASAMPLE_ASSOCALPHA;
    uint32_t unit = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    const uint32_t bandRows = BandRows(unit, fields.height);
    if (!begin(fields.width, fields.height, samples))
    {
        result.outcome = Outcome::Stopped;
        return result;
    }
    std::vector<uint32_t> raster(size_t(fields.width) * bandRows);
    result.outcome = Outcome::Decoded;
    for (uint32_t first = 0; first < fields.height; first += bandRows)
    {
        const uint32_t rows = std::min(bandRows, fields.height - first);
        image.row_offset = int(first);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), fields.width, rows))
        {
            result = Failure(result, heard, QStringLiteral("its pixels cannot be decoded whole"));
            break;
        }
        // libtiff packs a pixel as red, green, blue and alpha from its
        // lowest byte up.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "libtiff's packed pixels read as bytes red first");
        if (!band(first, rows, raster.data()))
        {
            result.outcome = Outcome::Stopped;
            break;
        }
    }
    return result;
}

// Decodes the samples as stored, strip by strip or by rows of tiles, each
// plane of separate samples read on its own; only the channels named are
// kept.
Result DecodeStored(TIFF* tiff, const Fields& fields, const char* channels, const Heard& heard, const Begin& begin,
                    const Band& band)
{
    Result result;
    const size_t bytes = fields.bits / 8;
    const size_t kept = std::strlen(channels);
    const bool separate = fields.planar == PLANARCONFIG_SEPARATE && fields.samples > 1;
    const size_t perPixel = separate ? 1 : fields.samples;
    const bool tiled = TIFFIsTiled(tiff) != 0;
    uint32_t blockWidth = fields.width;
    uint32_t blockRows = 0;
    if (tiled)
    {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &blockWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &blockRows);
    }
    else
    {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &blockRows);
        blockRows = std::min(blockRows, fields.height);
    }
    const tmsize_t blockSize = tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
    if (blockWidth == 0 || blockRows == 0 || blockSize <= 0 ||
        uint64_t(blockSize) < uint64_t(blockWidth) * blockRows * perPixel * bytes)
        return Failure(result, heard, QStringLiteral("its strips or tiles have no size"));
    Samples samples;
    samples.channels = channels;
    samples.bytes = int(bytes);
    samples.associated = fields.extraCount > 0 && fields.firstExtra == EXTRASAMPLE_ASSOCALPHA;
    if (!begin(fields.width, fields.height, samples))
    {
        result.outcome = Outcome::Stopped;
        return result;
    }
    const size_t pixelBytes = kept * bytes;
    // A tile is decoded only as far down as the picture reaches: a tile
    // taller than the picture takes no memory for rows it never shows.
    const uint32_t shownRows = std::min(blockRows, fields.height);
    const tmsize_t tileRowSize = tiled ? TIFFTileRowSize(tiff) : 0;
    if (tiled && tileRowSize <= 0)
        return Failure(result, heard, QStringLiteral("its tiles have no size"));
    std::vector<unsigned char> block(tiled ? size_t(tileRowSize) * shownRows : static_cast<size_t>(blockSize));
    std::vector<unsigned char> rows(size_t(fields.width) * shownRows * pixelBytes);
    result.outcome = Outcome::Decoded;
    for (uint32_t top = 0; top < fields.height; top += blockRows)
    {
        const uint32_t count = std::min(blockRows, fields.height - top);
        for (uint32_t left = 0; left < fields.width; left += blockWidth)
        {
            const uint32_t across = std::min(blockWidth, fields.width - left);
            // Planes apart hold one kept channel each; the alpha is the
            // first extra sample, right after the colours.
            for (size_t plane = 0; plane < (separate ? kept : 1); ++plane)
            {
                const uint32_t index = tiled ? TIFFComputeTile(tiff, left, top, 0, uint16_t(plane))
                                             : TIFFComputeStrip(tiff, top, uint16_t(plane));
                const tmsize_t read = tiled ? TIFFReadEncodedTile(tiff, index, block.data(), tileRowSize * count)
                                            : TIFFReadEncodedStrip(tiff, index, block.data(), blockSize);
                const uint64_t needed = uint64_t(blockWidth) * count * perPixel * bytes;
                if (read < 0 || uint64_t(read) < needed)
                    return Failure(result, heard, QStringLiteral("its pixels cannot be decoded whole"));
                for (uint32_t y = 0; y < count; ++y)
                    for (uint32_t x = 0; x < across; ++x)
                    {
                        const unsigned char* from = block.data() + (size_t(y) * blockWidth + x) * perPixel * bytes;
                        unsigned char* to = rows.data() + (size_t(y) * fields.width + left + x) * pixelBytes;
                        if (separate)
                            std::memcpy(to + plane * bytes, from, bytes);
                        else
                            std::memcpy(to, from, pixelBytes);
                    }
            }
        }
        if (!band(top, count, rows.data()))
        {
            result.outcome = Outcome::Stopped;
            break;
        }
    }
    return result;
}
} // namespace

Result Decode(const unsigned char* bytes, size_t size, const Begin& begin, const Band& band)
{
    Heard heard;
    Result result;
    // Closed however the decode ends, also by an exception of a band. The
    // samples are read without a mapping, as from a stream: libtiff then
    // reads the rows of an uncompressed strip whole from its start, also
    // where it replaced strip sizes that disagree with sizes of its own.
    std::unique_ptr<TIFF, decltype(&TIFFClose)> opened(
        OpenTiffForDecode(bytes, size, false, KeepError, KeepWarning, &heard), &TIFFClose);
    TIFF* tiff = opened.get();
    if (!tiff)
        result = Failure(result, heard, QStringLiteral("libtiff cannot open it"));
    else
    {
        const Fields fields = ReadFields(tiff);
        char refusal[1024] = "";
        const char* stored = StoredChannels(fields);
        if (fields.width == 0 || fields.height == 0)
            result = Failure(result, heard, QStringLiteral("it has no pixels"));
        else if (stored)
            result = DecodeStored(tiff, fields, stored, heard, begin, band);
        else if (fields.bits <= 8 && TIFFRGBAImageOK(tiff, refusal))
        {
            // The RGBA interface reads mapped bytes: without a mapping, an
            // uncompressed tile never matches the size of its buffer. The
            // warnings are those of the second opening.
            heard = Heard();
            opened.reset(OpenTiffForDecode(bytes, size, true, KeepError, KeepWarning, &heard));
            result = opened ? DecodeRgba(opened.get(), ReadFields(opened.get()), heard, begin, band)
                            : Failure(result, heard, QStringLiteral("libtiff cannot open it"));
        }
        else if (MagickMisreads(fields))
        {
            if (!refusal[0])
                TIFFRGBAImageOK(tiff, refusal);
            result = Failure(result, Heard(),
                             refusal[0] ? QString::fromUtf8(refusal)
                                        : QStringLiteral("libtiff does not decode the colours of its layout"));
        }
    }
    result.warnings = heard.warnings;
    return result;
}
} // namespace VNImageFilesTiffDecode
