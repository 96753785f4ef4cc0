#include "VNImageFilesCodecHeaders.h"

#include "VNImageFilesTiffEntry.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <tiffio.h>

namespace
{
// The signature and the IHDR chunk: its length, type, 13 bytes of data and CRC.
constexpr size_t PngHeaderBytes = 8 + 4 + 4 + 13 + 4;
// No directory of a picture the reader may open needs a single allocation
// this large; a larger one is a claim the header makes, not data it holds.
constexpr tmsize_t TiffLargestAllocation = 64 * 1024 * 1024;

// The bytes handed to a library, read from the start.
struct MemoryInput
{
    const unsigned char* bytes;
    size_t size;
    size_t at = 0;
    bool ended = false;
};

void PngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (length > input->size - input->at)
    {
        input->ended = true;
        png_error(png, "end of the header");
    }
    std::memcpy(data, input->bytes + input->at, length);
    input->at += length;
}

void PngFail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngIgnore(png_structp, png_const_charp) {}

// libpng errors out of a jump; nothing with a destructor may live here.
bool ReadPngHeader(png_structp png, png_infop info, MemoryInput& input)
{
    if (setjmp(png_jmpbuf(png)))
        return input.ended && input.at == PngHeaderBytes;
    png_set_read_fn(png, &input, PngRead);
    png_read_info(png, info);
    return false;
}

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void JpegIgnoreMessage(j_common_ptr, int) {}

void JpegIgnoreOutput(j_common_ptr) {}


// The bytes that libtiff reads, from memory or from the file where it asks
// for them; only bytes in memory can stand for a mapping of the file.
struct TiffInput
{
    VNImageFilesTiffEntry::BytesAt bytes;
    quint64 size;
    const unsigned char* memory = nullptr;
    quint64 at = 0;
};

// libjpeg's input from bytes read where it asks for them, a block at a time,
// skipping what it skips without reading it; past the end it gets an end of
// image, as from jpeg_mem_src.
constexpr quint64 JpegPartBlock = 1 << 14;

struct JpegPartsSource
{
    jpeg_source_mgr manager;
    const VNImageFilesTiffEntry::BytesAt* bytes;
    quint64 size;
    // Where the next block starts.
    quint64 next;
    JOCTET block[JpegPartBlock];
};

void JpegPartsStart(j_decompress_ptr) {}

boolean JpegPartsFill(j_decompress_ptr info)
{
    static const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
    auto* source = reinterpret_cast<JpegPartsSource*>(info->src);
    const quint64 count = std::min(JpegPartBlock, source->size - std::min(source->next, source->size));
    const unsigned char* bytes = count > 0 ? (*source->bytes)(source->next, count) : nullptr;
    if (!bytes)
    {
        source->manager.next_input_byte = endOfImage;
        source->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    std::memcpy(source->block, bytes, size_t(count));
    source->manager.next_input_byte = source->block;
    source->manager.bytes_in_buffer = size_t(count);
    source->next += count;
    return TRUE;
}

void JpegPartsSkip(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<JpegPartsSource*>(info->src);
    if (count <= 0)
        return;
    if (size_t(count) <= source->manager.bytes_in_buffer)
    {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= size_t(count);
        return;
    }
    source->next += quint64(count) - source->manager.bytes_in_buffer;
    source->manager.bytes_in_buffer = 0;
}

void JpegPartsEnd(j_decompress_ptr) {}

// libjpeg errors out of a jump; nothing with a destructor may live here. A
// frame header whose sides libjpeg refuses after reading them (beyond the
// 65500 pixels it decodes) still declares them.
bool ReadJpegHeaderParts(jpeg_decompress_struct& info, JpegErrors& errors, JpegPartsSource& source)
{
    if (setjmp(errors.jump))
        return info.image_width > 0 && info.image_height > 0;
    jpeg_create_decompress(&info);
    source.manager.init_source = JpegPartsStart;
    source.manager.fill_input_buffer = JpegPartsFill;
    source.manager.skip_input_data = JpegPartsSkip;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = JpegPartsEnd;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    info.src = &source.manager;
    return jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
}

tmsize_t TiffRead(thandle_t handle, void* data, tmsize_t length)
{
    auto* input = static_cast<TiffInput*>(handle);
    if (length < 0 || input->at > input->size)
        return 0;
    const quint64 count = std::min(quint64(length), input->size - input->at);
    const unsigned char* bytes = count > 0 ? input->bytes(input->at, count) : nullptr;
    if (count > 0 && !bytes)
        return 0;
    if (count > 0)
        std::memcpy(data, bytes, size_t(count));
    input->at += count;
    return tmsize_t(count);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* input = static_cast<TiffInput*>(handle);
    if (whence == SEEK_SET)
    {
        input->at = offset;
        return offset;
    }
    const toff_t base = whence == SEEK_END ? toff_t(input->size) : toff_t(input->at);
    // From the current position or the end, the offset is a signed one.
    const bool back = static_cast<int64_t>(offset) < 0;
    const toff_t distance = back ? toff_t(0) - offset : offset;
    if (back ? distance > base : distance > UINT64_MAX - base)
        return toff_t(-1);
    input->at = back ? base - distance : base + distance;
    return toff_t(input->at);
}

int TiffClose(thandle_t)
{
    return 0;
}

int TiffCloseOwned(thandle_t handle)
{
    delete static_cast<TiffInput*>(handle);
    return 0;
}

toff_t TiffSize(thandle_t handle)
{
    return toff_t(static_cast<TiffInput*>(handle)->size);
}

// The bytes themselves stand for a mapping of the file, for a mode that
// asks for one (the decode's); libtiff only reads them.
int TiffMap(thandle_t handle, void** base, toff_t* size)
{
    auto* input = static_cast<TiffInput*>(handle);
    if (!input->memory)
        return 0;
    *base = const_cast<unsigned char*>(input->memory);
    *size = toff_t(input->size);
    return 1;
}

void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffIgnore(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// The bytes as libtiff opens them with the mode given, with no single
// allocation beyond largest and without a word; null when libtiff refuses
// them.
TIFF* OpenTiff(TiffInput& input, const char* mode, tmsize_t largest)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, largest);
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffIgnore, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffIgnore, nullptr);
    TIFF* tiff = TIFFClientOpenExt("header", mode, &input, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                                   TiffMap, TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

// The first directory as libtiff opens it from memory: read only, without
// mapping, strip chopping or loading the strip tables, and without a word;
// null when libtiff refuses it.
TIFF* OpenTiffDirectory(TiffInput& input)
{
    return OpenTiff(input, "rmcD", TiffLargestAllocation);
}

// The photometric interpretations that TIFF and its technical notes define.
bool TiffPhotometricDefined(uint16_t photometric)
{
    switch (photometric)
    {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_PALETTE:
    case PHOTOMETRIC_MASK:
    case PHOTOMETRIC_SEPARATED:
    case PHOTOMETRIC_YCBCR:
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
    case PHOTOMETRIC_CFA:
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV:
        return true;
    default:
        return false;
    }
}

// The first uncompressed strip or tile whose stated byte count is smaller
// than the bytes that libtiff reads for its rows, as the fault; empty when
// none is. A tile always holds its whole width and length of rows. The
// count of a picture's only strip is never taken for short: libtiff takes
// such a count for wrong, works out the strip's size from the picture's
// and reads its rows whole, as every other reader does.
QString TiffShortBlock(TIFF* tiff, const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size)
{
    uint16_t compression = COMPRESSION_NONE;
    uint32_t rowsPerStrip = 0;
    uint32_t length = 0;
    const bool tiled = TIFFIsTiled(tiff) != 0;
    if (TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression) != 1 || compression != COMPRESSION_NONE ||
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length) != 1 || length == 0)
        return QString();
    if (!tiled && (TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) != 1 || rowsPerStrip == 0 ||
                   TIFFNumberOfStrips(tiff) == 1))
        return QString();
    const VNImageFilesTiffEntry::Entry counts =
        VNImageFilesTiffEntry::Find(bytes, size, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS);
    if (!counts.found)
        return QString();
    // Planes of separate samples follow each other, each in strips of its own.
    const uint32_t stripsPerPlane = tiled ? 1 : length / rowsPerStrip + (length % rowsPerStrip != 0 ? 1 : 0);
    const quint64 blocks =
        qMin(quint64(tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff)), counts.count);
    for (quint64 block = 0; block < blocks; ++block)
    {
        quint64 stated = 0;
        if (!VNImageFilesTiffEntry::Integer(bytes, size, counts, block, stated))
            break;
        const uint32_t first = uint32_t(block % stripsPerPlane) * rowsPerStrip;
        const uint64_t needed =
            tiled ? uint64_t(TIFFTileSize64(tiff)) : TIFFVStripSize64(tiff, qMin(rowsPerStrip, length - first));
        if (stated != 0 && stated < needed)
            return QStringLiteral("its %1 %2 is stated to hold %3 bytes, fewer than the %4 that its rows need")
                .arg(QLatin1String(tiled ? "tile" : "strip"))
                .arg(block)
                .arg(stated)
                .arg(needed);
    }
    return QString();
}

// The most bytes that one byte of data compressed with the compression can
// decode to, with what its stream's start adds; 0 where that is not bounded
// here. LZW gives at most a string of the whole table (4096 bytes) for a code
// of at least 9 bits; Deflate at most 258 bytes for a length and distance
// pair of at least 2 bits; PackBits 128 bytes for a run of 2 bytes.
struct TiffExpansion
{
    quint64 perByte;
    quint64 slack;
};

TiffExpansion TiffLargestExpansion(uint16_t compression)
{
    switch (compression)
    {
    case COMPRESSION_LZW:
        return {4096 * 8 / 9 + 1, 4096};
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return {1032, 1024};
    case COMPRESSION_PACKBITS:
        return {64, 128};
    default:
        return {0, 0};
    }
}

// Tiles whose decoded bytes pass both bounds are far larger than any
// picture needs them: the decoders that take a whole tile at a time would
// take that memory for a few rows of the picture.
constexpr quint64 TiffLargestTileBytes = 64 * 1024 * 1024;
constexpr quint64 TiffTileTimesPicture = 4;

// The first strip or tile whose decode would cost more than its part of the
// picture, as the fault; empty when none does. A tile far larger than the
// picture is refused whatever its compression. In the compressions whose
// output per byte is bounded, a block that reaches past the end of the file
// (which libtiff refuses only once memory for its rows is taken) is refused,
// and so is one whose stated bytes cannot decode to its rows within the
// picture. A byte count of zero states no size.
QString TiffCostlyBlock(TIFF* tiff, const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size)
{
    uint16_t compression = COMPRESSION_NONE;
    uint32_t width = 0;
    uint32_t length = 0;
    uint32_t blockWidth = 0;
    uint32_t blockLength = 0;
    const bool tiled = TIFFIsTiled(tiff) != 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length) != 1 ||
        width == 0 || length == 0)
        return QString();
    if (tiled && (TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &blockWidth) != 1 ||
                  TIFFGetField(tiff, TIFFTAG_TILELENGTH, &blockLength) != 1 || blockWidth == 0 || blockLength == 0))
        return QString();
    if (!tiled && (TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &blockLength) != 1 || blockLength == 0))
        return QString();
    // Each plane of separate samples is tiled on its own: a tile and a row
    // of the picture are of one plane alike.
    const quint64 rowBytes = quint64(TIFFScanlineSize64(tiff));
    if (tiled)
    {
        const quint64 tileBytes = quint64(TIFFTileSize64(tiff));
        if (tileBytes > TiffLargestTileBytes && tileBytes / TiffTileTimesPicture > rowBytes * length)
            return QStringLiteral("its tiles of %1 x %2 pixels are far larger than its picture of %3 x %4")
                .arg(blockWidth)
                .arg(blockLength)
                .arg(width)
                .arg(length);
    }
    const TiffExpansion expansion = TiffLargestExpansion(compression);
    if (expansion.perByte == 0)
        return QString();
    const VNImageFilesTiffEntry::Entry offsets =
        VNImageFilesTiffEntry::Find(bytes, size, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS);
    const VNImageFilesTiffEntry::Entry counts =
        VNImageFilesTiffEntry::Find(bytes, size, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS);
    if (!offsets.found || !counts.found)
        return QString();
    const quint64 across = tiled ? (quint64(width) + blockWidth - 1) / blockWidth : 1;
    const quint64 down = (quint64(length) + blockLength - 1) / blockLength;
    const quint64 blocks = qMin(quint64(tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff)),
                                qMin(offsets.count, counts.count));
    const quint64 tileRowBytes = tiled ? quint64(TIFFTileRowSize64(tiff)) : 0;
    const QLatin1String kind(tiled ? "tile" : "strip");
    for (quint64 block = 0; block < blocks; ++block)
    {
        quint64 stated = 0;
        quint64 offset = 0;
        if (!VNImageFilesTiffEntry::Integer(bytes, size, counts, block, stated) ||
            !VNImageFilesTiffEntry::Integer(bytes, size, offsets, block, offset))
            break;
        if (stated == 0)
            continue;
        if (offset > size || stated > size - offset)
            return QStringLiteral("its %1 %2 reaches past the end of the file").arg(kind).arg(block);
        // The rows of the block within the picture; a block holds the rows
        // of the picture from its top down.
        const quint64 top = (block % (across * down)) / across * blockLength;
        const quint64 rows = qMin<quint64>(blockLength, length - qMin<quint64>(top, length));
        const quint64 needed = tiled ? tileRowBytes * rows : quint64(TIFFVStripSize64(tiff, uint32_t(rows)));
        if (needed > expansion.slack && (needed - expansion.slack) / expansion.perByte > stated)
            return QStringLiteral("its %1 %2 holds %3 compressed bytes, which cannot decode to the %4 that its rows "
                                  "need")
                .arg(kind)
                .arg(block)
                .arg(stated)
                .arg(needed);
    }
    return QString();
}
} // namespace

VNImageFilesHeaderSize PngHeaderSize(const unsigned char* bytes, size_t size)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngIgnore);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    VNImageFilesHeaderSize header;
    if (info)
    {
        // Only the signature and the first chunk are handed over; libpng has
        // read the IHDR chunk through when it asks for the next one. Its own
        // limit on the sides is lifted so that the reader judges them, and a
        // damaged checksum does not hide them.
        png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        MemoryInput input{bytes, std::min(size, PngHeaderBytes)};
        if (ReadPngHeader(png, info, input))
            header = VNImageFilesHeaderSize::Known(png_get_image_width(png, info), png_get_image_height(png, info));
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    return header;
}

VNImageFilesHeaderSize JpegHeaderSize(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size, quint64& read)
{
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.emit_message = JpegIgnoreMessage;
    errors.manager.output_message = JpegIgnoreOutput;
    const std::unique_ptr<JpegPartsSource> source(new JpegPartsSource());
    source->bytes = &bytes;
    source->size = size;
    source->next = 0;
    const bool known = ReadJpegHeaderParts(info, errors, *source);
    const VNImageFilesHeaderSize header =
        known ? VNImageFilesHeaderSize::Known(info.image_width, info.image_height) : VNImageFilesHeaderSize();
    read = std::min(size, source->next - std::min<quint64>(source->next, source->manager.bytes_in_buffer));
    jpeg_destroy_decompress(&info);
    return header;
}

VNImageFilesHeaderSize JpegHeaderSize(const unsigned char* bytes, size_t size)
{
    quint64 read = 0;
    return JpegHeaderSize(VNImageFilesTiffEntry::InMemory(bytes, size), size, read);
}

VNImageFilesHeaderSize TiffHeaderSize(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size)
{
    TiffInput input{bytes, size};
    // Only the directory's fields are wanted.
    TIFF* tiff = OpenTiffDirectory(input);
    if (!tiff)
        return VNImageFilesHeaderSize();
    uint32_t columns = 0;
    uint32_t rows = 0;
    const bool read = TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &columns) == 1 &&
                      TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &rows) == 1;
    TIFFClose(tiff);
    return read ? VNImageFilesHeaderSize::Known(columns, rows) : VNImageFilesHeaderSize();
}

VNImageFilesHeaderSize TiffHeaderSize(const unsigned char* bytes, size_t size)
{
    return TiffHeaderSize(VNImageFilesTiffEntry::InMemory(bytes, size), size);
}

QString TiffLayoutFault(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size)
{
    TiffInput input{bytes, size};
    TIFF* tiff = OpenTiffDirectory(input);
    if (!tiff)
        return QString();
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    QString fault =
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) == 1 && !TiffPhotometricDefined(photometric)
            ? QStringLiteral("its photometric interpretation %1 is none that TIFF defines").arg(photometric)
            : TiffShortBlock(tiff, bytes, size);
    if (fault.isEmpty())
        fault = TiffCostlyBlock(tiff, bytes, size);
    TIFFClose(tiff);
    return fault;
}

QString TiffLayoutFault(const unsigned char* bytes, size_t size)
{
    return TiffLayoutFault(VNImageFilesTiffEntry::InMemory(bytes, size), size);
}

TIFF* OpenTiffForDecode(const unsigned char* bytes, size_t size, bool mapped, TIFFErrorHandlerExtR error,
                        TIFFErrorHandlerExtR warning, void* context)
{
    // The handle owns its input, which closing it frees.
    auto* input = new TiffInput{VNImageFilesTiffEntry::InMemory(bytes, size), size, bytes};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
    {
        delete input;
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, error, context);
    TIFFOpenOptionsSetWarningHandlerExtR(options, warning, context);
    TIFF* tiff = TIFFClientOpenExt("decode", mapped ? "r" : "rm", input, TiffRead, TiffWrite, TiffSeek, TiffCloseOwned, TiffSize,
                                   TiffMap, TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    // A refused open never closes its input.
    if (!tiff)
        delete input;
    return tiff;
}
