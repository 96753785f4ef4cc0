#include "VNImageFilesJpegEncoder.h"

#include "VNImageFilesJpegFailure.h"

#include <algorithm>
#include <cstring>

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
            const std::function<const uchar*(int band)>& band, QString& error)
{
    // Refused before anything is written.
    error = ProfileTooLarge(settings.iccProfile);
    if (!error.isEmpty())
        return false;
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
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = settings.grey ? 1 : 3;
    info.in_color_space = settings.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    info.dct_method = settings.dct == Settings::FastInteger     ? JDCT_IFAST
                      : settings.dct == Settings::FloatingPoint ? JDCT_FLOAT
                                                                : JDCT_ISLOW;
    info.optimize_coding = settings.optimizeCoding ? TRUE : FALSE;
    jpeg_set_quality(&info, settings.quality, TRUE);
    // From quality 90 on the colour keeps its full resolution.
    if (settings.quality >= 90)
        for (int c = 0; c < MAX_COMPONENTS; ++c)
        {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    if (settings.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (!settings.iccProfile.isEmpty())
        JpegWriteProfile(&info, settings.iccProfile);
    const size_t rowBytes = size_t(width) * size_t(info.input_components);
    for (int n = 0, y = 0; y < height; ++n)
    {
        const uchar* samples = band(n);
        if (!samples)
        {
            jpeg_destroy_compress(&info);
            return false;
        }
        const int end = std::min(height, y + bandRows);
        for (; y < end; ++y, samples += rowBytes)
        {
            JSAMPROW row = const_cast<JSAMPROW>(samples);
            jpeg_write_scanlines(&info, &row, 1);
        }
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
} // namespace VNImageFilesJpegEncoder
