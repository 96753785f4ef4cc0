/*
 * Decodes one PNG stream from a device through libpng and hands its rows to the caller's
 * callbacks. Decode sets up libpng around a PngDecodeState in its own frame, then PngDecodeRun
 * reads the header, chooses the conversions and loops over the rows. libpng pulls its bytes
 * through PngDecodeRead, and any error jumps back into PngDecodeRun, which returns Failed. The
 * state's destructor then frees the libpng structures on every way out.
 */
#include "VNInternalPngDecoder.h"

#include <QtCore/QIODevice>

#include <png.h>

#include <csetjmp>

namespace
{
struct PngDecodeState
{
    QIODevice* device = nullptr;
    quint64 left = 0;
    const VNInternalPngDecoder::Target* target = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep row = nullptr;
    QString error;

    ~PngDecodeState()
    {
        // The row goes first, since png_free needs the read struct that the next call destroys.
        if (row)
            png_free(png, row);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void PngDecodeError(png_structp png, png_const_charp message)
{
    static_cast<PngDecodeState*>(png_get_error_ptr(png))->error = QString::fromUtf8(message);
    // libpng requires that its error handler does not return, so the message is stored before the
    // jump.
    png_longjmp(png, 1);
}

void PngDecodeWarning(png_structp, png_const_charp)
{
}

// The stream ends where the record says: no byte past it is read.
void PngDecodeRead(png_structp png, png_bytep data, size_t length)
{
    auto* state = static_cast<PngDecodeState*>(png_get_io_ptr(png));
    // With 10 bytes left, a request for 12 fails here before the device is touched.
    if (length > state->left)
        png_error(png, "Read raster error.");
    size_t got = 0;
    while (got < length)
    {
        // A device may deliver less than asked, so the loop goes on until the request is filled; 0
        // or a negative result fails.
        const qint64 read = state->device->read(reinterpret_cast<char*>(data) + got, qint64(length - got));
        if (read <= 0)
            png_error(png, "Read raster error.");
        got += size_t(read);
    }
    state->left -= length;
}

// Everything that must survive a jump back lives in the state; this frame
// holds nothing that needs destroying.
VNInternalPngDecoder::Result PngDecodeRun(PngDecodeState* state)
{
    using Result = VNInternalPngDecoder::Result;
    png_structp png = state->png;
    png_infop info = state->info;
    if (setjmp(png_jmpbuf(png)))
        return Result::Failed;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
    // Tested before accept is asked; the device has by then moved past the header and is not set
    // back.
    if (interlace != PNG_INTERLACE_NONE || depth > 8 ||
        png_get_valid(png, info, PNG_INFO_gAMA | PNG_INFO_cHRM | PNG_INFO_iCCP | PNG_INFO_sRGB) != 0)
        return Result::Unsupported;
    if (!state->target->accept(int(width), int(height)))
        return Result::Refused;
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Turns a transparency chunk into an alpha channel, so filler is added only when neither
    // exists.
    png_set_expand(png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    if (!alpha)
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "Unexpected pixel layout.");
    state->row = static_cast<png_bytep>(png_malloc(png, size_t(width) * 4));
    for (png_uint_32 y = 0; y < height; ++y)
    {
        png_read_row(png, state->row, nullptr);
        // Stopping here skips the end checks below.
        if (!state->target->row(int(y), state->row))
            return Result::Decoded;
    }
    // The checks at the stream's end: the last chunk's CRC and zlib's sum.
    png_read_end(png, nullptr);
    return Result::Decoded;
}
} // namespace

namespace VNInternalPngDecoder
{
Result Decode(QIODevice* device, quint64 size, const Target& target, QString& error)
{
    PngDecodeState state;
    state.device = device;
    state.left = size;
    state.target = &target;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngDecodeError, PngDecodeWarning);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    if (!state.png || !state.info)
        throw std::bad_alloc();
    png_set_read_fn(state.png, &state, PngDecodeRead);
    const Result result = PngDecodeRun(&state);
    error = state.error;
    return result;
}
} // namespace VNInternalPngDecoder
