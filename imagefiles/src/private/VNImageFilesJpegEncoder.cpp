#include "VNImageFilesJpegEncoder.h"

#include "KLParallelFor.h"
#include "VNImageFilesJpegFailure.h"
#include "VNImageFilesJpegTables.h"

#include <jerror.h>
// The band compressors replace their entropy coder's block step.
#include <jpegint.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Warnings leave the file intact; they are not shown.
void JpegQuiet(j_common_ptr, int) {}

constexpr int JpegProfileChunk = 65519;
// A chunk's number and the count are one byte each.
constexpr int JpegMaxProfileChunks = 255;
constexpr qint64 JpegLargestProfile = qint64(JpegMaxProfileChunks) * JpegProfileChunk;
constexpr int JpegIccMarker = JPEG_APP0 + 2;

// The profile in chunks behind the "ICC_PROFILE" tag, each numbered and
// counted as readers reassemble them.
void JpegWriteProfile(j_compress_ptr info, const QByteArray& profile)
{
    const int size = profile.size();
    // A profile of an exact multiple of the chunk size fills its last chunk:
    // no empty chunk follows.
    const int chunks = (size + JpegProfileChunk - 1) / JpegProfileChunk;
    JOCTET head[14] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 0, 0};
    head[13] = JOCTET(chunks);
    for (int i = 0; i < chunks; ++i)
    {
        const int length = std::min(size - i * JpegProfileChunk, JpegProfileChunk);
        head[12] = JOCTET(i + 1);
        jpeg_write_m_header(info, JpegIccMarker, unsigned(length + 14));
        for (JOCTET byte : head)
            jpeg_write_m_byte(info, byte);
        const char* bytes = profile.constData() + qint64(i) * JpegProfileChunk;
        for (int b = 0; b < length; ++b)
            jpeg_write_m_byte(info, JOCTET(bytes[b]));
    }
}

// Both samplings this encoder writes have at most two rows of a component to
// one of another.
constexpr int JpegLargestSampling = 2;

// The settings of a compressor of a width x height picture, the same for the
// whole picture and for each band of it.
void JpegConfigure(j_compress_ptr info, int width, int height, const VNImageFilesJpegEncoder::Settings& settings)
{
    using Settings = VNImageFilesJpegEncoder::Settings;
    info->image_width = JDIMENSION(width);
    info->image_height = JDIMENSION(height);
    info->input_components = settings.grey ? 1 : 3;
    info->in_color_space = settings.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(info);
    info->dct_method = settings.dct == Settings::FastInteger     ? JDCT_IFAST
                       : settings.dct == Settings::FloatingPoint ? JDCT_FLOAT
                                                                 : JDCT_ISLOW;
    info->optimize_coding = settings.optimizeCoding ? TRUE : FALSE;
    jpeg_set_quality(info, settings.quality, TRUE);
    // From quality 90 on the colour keeps its full resolution.
    if (settings.quality >= 90)
        for (int c = 0; c < MAX_COMPONENTS; ++c)
        {
            info->comp_info[c].h_samp_factor = 1;
            info->comp_info[c].v_samp_factor = 1;
        }
}

// The quantised coefficients of the whole picture, each component's block
// rows all in memory at once, so that the bands fill their own rows on
// several threads.
struct JpegPicture
{
    jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
    JBLOCKARRAY rows[MAX_COMPONENTS] = {};
    int components = 0;
    int largestH = 1;
    int largestV = 1;
};

// a rounded up to a multiple of b.
long JpegRoundUp(long a, long b)
{
    return (a + b - 1) / b * b;
}

void JpegRequestCoefficients(j_compress_ptr info, JpegPicture& picture)
{
    picture.components = info->num_components;
    for (int c = 0; c < info->num_components; ++c)
    {
        picture.largestH = std::max(picture.largestH, info->comp_info[c].h_samp_factor);
        picture.largestV = std::max(picture.largestV, info->comp_info[c].v_samp_factor);
    }
    JDIMENSION heights[MAX_COMPONENTS] = {};
    for (int c = 0; c < info->num_components; ++c)
    {
        const jpeg_component_info& component = info->comp_info[c];
        // The blocks of whole MCUs, as the entropy coder walks them.
        const long blocksWide = JpegRoundUp(long(info->image_width) * component.h_samp_factor,
                                            long(picture.largestH) * DCTSIZE) /
                                (long(picture.largestH) * DCTSIZE);
        const long blocksHigh = JpegRoundUp(long(info->image_height) * component.v_samp_factor,
                                            long(picture.largestV) * DCTSIZE) /
                                (long(picture.largestV) * DCTSIZE);
        heights[c] = JDIMENSION(JpegRoundUp(blocksHigh, component.v_samp_factor));
        // Every real block is filled by a band; the coder never reads the
        // blocks that round a row or column up to a whole MCU.
        picture.arrays[c] = (*info->mem->request_virt_barray)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, FALSE,
            JDIMENSION(JpegRoundUp(blocksWide, component.h_samp_factor)), heights[c], heights[c]);
    }
    (*info->mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(info));
    for (int c = 0; c < info->num_components; ++c)
        picture.rows[c] = (*info->mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(info), picture.arrays[c],
                                                           0, heights[c], TRUE);
}

// A band's compressor writes nothing anywhere.
struct JpegDiscard
{
    jpeg_destination_mgr manager;
    JOCTET buffer[4096];
};

void JpegDiscardReset(j_compress_ptr info)
{
    JpegDiscard* discard = reinterpret_cast<JpegDiscard*>(info->dest);
    discard->manager.next_output_byte = discard->buffer;
    discard->manager.free_in_buffer = sizeof(discard->buffer);
}

boolean JpegDiscardFull(j_compress_ptr info)
{
    JpegDiscardReset(info);
    return TRUE;
}

void JpegDiscardEnd(j_compress_ptr) {}

// A band's compressor only keeps its coefficients: the statistics its
// entropy coder would gather of them are never used.
boolean JpegSkipBlocks(j_compress_ptr, JBLOCKROW*)
{
    return TRUE;
}

// A band's compressor keeps each component's quantised coefficients in an
// array of its own, requested in component order when the compression starts;
// this request records them.
struct JpegBandArrays
{
    jvirt_barray_ptr (*request)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;
    jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
    int count = 0;
};

jvirt_barray_ptr JpegBandRequest(j_common_ptr info, int pool, boolean zero, JDIMENSION blocksPerRow, JDIMENSION rows,
                                 JDIMENSION rowsAtOnce)
{
    JpegBandArrays* band = static_cast<JpegBandArrays*>(info->client_data);
    const jvirt_barray_ptr array = (*band->request)(info, pool, zero, blocksPerRow, rows, rowsAtOnce);
    if (band->count < MAX_COMPONENTS)
        band->arrays[band->count] = array;
    ++band->count;
    return array;
}

// The coefficients of rows first .. first + rows - 1 of the picture, from
// their samples: a compressor of the band alone, with the picture's settings,
// takes them through the library's own colour conversion, downsampling and
// DCT; the band starts on an MCU row, so each of its blocks is the block of
// the whole picture. Its blocks go into the picture's rows; false with the
// library's message in message when it failed.
bool JpegBandCoefficients(const JpegPicture& picture, const VNImageFilesJpegEncoder::Settings& settings, int width,
                          int first, int rows, const uchar* samples, char* message)
{
    jpeg_compress_struct info;
    VNImageFilesJpegFailure failure;
    JpegDiscard discard;
    JpegBandArrays band;
    std::memset(&info, 0, sizeof(info));
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = VNImageFilesJpegErrorExit;
    failure.manager.emit_message = JpegQuiet;
    // Only plain structures live in this frame: the jump skips no cleanup.
    if (setjmp(failure.jump))
    {
        jpeg_destroy_compress(&info);
        std::memcpy(message, failure.message, sizeof(failure.message));
        return false;
    }
    jpeg_create_compress(&info);
    discard.manager.init_destination = JpegDiscardReset;
    discard.manager.empty_output_buffer = JpegDiscardFull;
    discard.manager.term_destination = JpegDiscardEnd;
    info.dest = &discard.manager;
    VNImageFilesJpegEncoder::Settings bandSettings = settings;
    // Optimised tables keep every coefficient of the band until its end.
    bandSettings.optimizeCoding = true;
    JpegConfigure(&info, width, rows, bandSettings);
    band.request = info.mem->request_virt_barray;
    info.mem->request_virt_barray = JpegBandRequest;
    info.client_data = &band;
    jpeg_start_compress(&info, FALSE);
    if (band.count != picture.components)
        ERREXIT(&info, JERR_BAD_BUFFER_MODE);
    info.entropy->encode_mcu = JpegSkipBlocks;
    const size_t rowBytes = size_t(width) * size_t(info.input_components);
    for (int y = 0; y < rows; ++y)
    {
        JSAMPROW row = const_cast<JSAMPROW>(samples + size_t(y) * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    for (int c = 0; c < picture.components; ++c)
    {
        const jpeg_component_info& component = info.comp_info[c];
        const int firstBlockRow = first * component.v_samp_factor / (picture.largestV * DCTSIZE);
        for (JDIMENSION r = 0; r < component.height_in_blocks; ++r)
        {
            const JBLOCKARRAY blocks = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info),
                                                                       band.arrays[c], r, 1, FALSE);
            std::memcpy(picture.rows[c][size_t(firstBlockRow) + r], blocks[0],
                        sizeof(JBLOCK) * component.width_in_blocks);
        }
    }
    jpeg_destroy_compress(&info);
    return true;
}

// Every band's samples and coefficients, on the pool; false when a band was
// stopped (message empty) or failed (message holds why).
bool JpegBands(const JpegPicture& picture, const VNImageFilesJpegEncoder::Settings& settings, int width, int height,
               int bandRows, const std::function<bool(int band, uchar* samples)>& band, char* message)
{
    std::atomic<bool> ended{false};
    try
    {
        KLParallelFor((height + bandRows - 1) / bandRows, [&](int n) {
            if (ended.load())
                return;
            const int first = n * bandRows;
            const int rows = std::min(bandRows, height - first);
            std::vector<uchar> samples(size_t(rows) * size_t(width) * (settings.grey ? 1u : 3u));
            if (!band(n, samples.data()))
            {
                ended.store(true);
                return;
            }
            char failure[JMSG_LENGTH_MAX] = {};
            if (!JpegBandCoefficients(picture, settings, width, first, rows, samples.data(), failure))
                // The first band to end the run alone writes the message.
                if (!ended.exchange(true))
                    std::memcpy(message, failure, sizeof(failure));
        });
    }
    catch (const std::exception& e)
    {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", e.what());
        return false;
    }
    catch (...)
    {
        std::snprintf(message, JMSG_LENGTH_MAX, "a band's samples could not be made");
        return false;
    }
    return !ended.load();
}
} // namespace

namespace VNImageFilesJpegEncoder
{
QString ProfileTooLarge(const QByteArray& profile)
{
    // A larger profile cannot be numbered in its chunks; written all the
    // same, its counts would wrap.
    if (profile.size() <= JpegLargestProfile)
        return QString();
    return QStringLiteral("the colour profile of %1 bytes is larger than a JPEG file holds (%2 bytes)")
        .arg(profile.size())
        .arg(JpegLargestProfile);
}

bool Encode(FILE* stream, int width, int height, const Settings& settings, int bandRows,
            const std::function<bool(int band, uchar* samples)>& band, QString& error)
{
    // Refused before anything is written.
    error = ProfileTooLarge(settings.iccProfile);
    if (!error.isEmpty())
        return false;
    const int bands = (height + bandRows - 1) / bandRows;
    if (bands > 1 && bandRows % (JpegLargestSampling * DCTSIZE) != 0)
    {
        error = QStringLiteral("bands of %1 rows do not start on whole MCU rows").arg(bandRows);
        return false;
    }
    jpeg_compress_struct info;
    VNImageFilesJpegFailure failure;
    std::memset(&info, 0, sizeof(info));
    std::memset(failure.message, 0, sizeof(failure.message));
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = VNImageFilesJpegErrorExit;
    failure.manager.emit_message = JpegQuiet;
    // Nothing with a destructor is made below: the jump skips no cleanup.
    if (setjmp(failure.jump))
    {
        jpeg_destroy_compress(&info);
        error = QString::fromLatin1(failure.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, stream);
    JpegConfigure(&info, width, height, settings);
    if (settings.progressive)
        jpeg_simple_progression(&info);
    JpegPicture picture;
    JpegRequestCoefficients(&info, picture);
    char message[JMSG_LENGTH_MAX] = {};
    if (!JpegBands(picture, settings, width, height, bandRows, band, message))
    {
        jpeg_destroy_compress(&info);
        error = QString::fromLatin1(message);
        return false;
    }
    // The optimised tables come from the coefficients on the pool where the
    // pictures allow it; the entropy coding (with the library's own pass over
    // the coefficients for the tables otherwise) is the one serial part left.
    if (VNImageFilesJpegTables::CanBuild(&info, settings.progressive))
        VNImageFilesJpegTables::Build(&info, picture.rows, (width + DCTSIZE - 1) / DCTSIZE,
                                      (height + DCTSIZE - 1) / DCTSIZE);
    jpeg_write_coefficients(&info, picture.arrays);
    if (!settings.iccProfile.isEmpty())
        JpegWriteProfile(&info, settings.iccProfile);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
} // namespace VNImageFilesJpegEncoder
