#include "VNImageFilesJpegDecoder.h"

#include "VNImageFilesJpegFailure.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int DecodeIccMarker = JPEG_APP0 + 2;

// A warning means damage (data cut short or corrupt): the decode stops as on
// an error, and ImageMagick decodes the file with its own report of it.
void DecodeWarningFails(j_common_ptr info, int level)
{
    if (level < 0)
        VNImageFilesJpegErrorExit(info);
}

// A progressive file of more scans than pictures take is left to
// ImageMagick's own limits: each scan costs a pass over the whole picture.
constexpr int DecodeMostScans = 64;

void DecodeScanLimit(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > DecodeMostScans)
        std::longjmp(reinterpret_cast<VNImageFilesJpegFailure*>(info->err)->jump, 1);
}

bool DecodeHasProfile(j_decompress_ptr info)
{
    static const char tag[] = "ICC_PROFILE";
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next)
        if (marker->marker == DecodeIccMarker && marker->data_length >= sizeof(tag) &&
            std::memcmp(marker->data, tag, sizeof(tag)) == 0)
            return true;
    return false;
}

bool DecodeIsPlain(j_decompress_ptr info)
{
    return info->num_components == 3 && info->jpeg_color_space == JCS_YCbCr && info->data_precision == 8 &&
           !DecodeHasProfile(info);
}

// A callback's exception leaves through here with the library's state freed.
template <class Call>
bool DecodeCall(j_decompress_ptr info, const Call& call)
{
    try
    {
        return call();
    }
    catch (...)
    {
        jpeg_destroy_decompress(info);
        throw;
    }
}
} // namespace

namespace VNImageFilesJpegDecoder
{
Result Decode(const uchar* bytes, size_t size, unsigned denominator, int bandRows,
              const std::function<bool(int width, int height)>& start,
              const std::function<bool(int first, int rows, const uchar* bgra)>& band)
{
    jpeg_decompress_struct info;
    VNImageFilesJpegFailure failure;
    jpeg_progress_mgr progress;
    std::memset(&info, 0, sizeof(info));
    std::memset(&progress, 0, sizeof(progress));
    std::memset(failure.message, 0, sizeof(failure.message));
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = VNImageFilesJpegErrorExit;
    failure.manager.emit_message = DecodeWarningFails;
    progress.progress_monitor = DecodeScanLimit;
    // Nothing with a destructor is made below, and the band's buffer belongs
    // to the library: the jump skips no cleanup.
    if (setjmp(failure.jump))
    {
        jpeg_destroy_decompress(&info);
        return Result::NotDecoded;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, DecodeIccMarker, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (!DecodeIsPlain(&info))
    {
        jpeg_destroy_decompress(&info);
        return Result::NotDecoded;
    }
    // ImageMagick's coder decodes with these settings.
    info.out_color_space = JCS_EXT_BGRA;
    info.dct_method = JDCT_ISLOW;
    info.scale_num = 1;
    info.scale_denom = std::max(1u, denominator);
    jpeg_start_decompress(&info);
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    if (!DecodeCall(&info, [&] { return start(width, height); }))
    {
        jpeg_destroy_decompress(&info);
        return Result::Stopped;
    }
    const size_t rowBytes = size_t(width) * 4;
    auto* buffer = static_cast<uchar*>((*info.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                                rowBytes * size_t(bandRows)));
    for (int first = 0; first < height; first += bandRows)
    {
        const int rows = std::min(bandRows, height - first);
        for (int y = 0; y < rows; ++y)
        {
            JSAMPROW row = buffer + size_t(y) * rowBytes;
            jpeg_read_scanlines(&info, &row, 1);
        }
        if (!DecodeCall(&info, [&] { return band(first, rows, buffer); }))
        {
            jpeg_destroy_decompress(&info);
            return Result::Stopped;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return Result::Decoded;
}
} // namespace VNImageFilesJpegDecoder
