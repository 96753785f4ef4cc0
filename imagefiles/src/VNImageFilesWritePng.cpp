// PNG files of the general writer in the forms the options name exactly (RGB
// or RGB with alpha, 8 bits, not interlaced, at full size) are encoded here,
// in strips on the thread pool, rather than by ImageMagick's coder, which
// works through one row at a time on one thread. The pixels, the level and
// the profile are those the ImageMagick settings would write.
#include "VNImageFilesWriteProcessorPrivate.h"

#include "KLLog.h"
#include "VNImageFilesTileRows.h"
#include "VNImageFilesWriteMagick.h"
#include "VNInternalPngEncoder.h"
#include "VNProgressProxy.h"

#include <cstdio>

namespace
{
constexpr int WritePngFailed = 2;
constexpr int WritePngColourRGB = 2;
constexpr int WritePngColourRGBA = 3;
} // namespace

bool VNImageFilesWriteProcessorPrivate::EncodesPngItself(const std::string& coder) const
{
    // Greyscale conversion, interlacing, a scaled copy, a level that
    // ImageMagick would replace by its default, and ImageMagick's own
    // choices without a record all stay with ImageMagick.
    return coder == "PNG" && formatKind == PNGRecord && png.m_interlace == 0 &&
           (png.m_colorSpace == WritePngColourRGB || png.m_colorSpace == WritePngColourRGBA) &&
           png.m_compressionLevel >= 0 && png.m_compressionLevel <= 9 && !LimitedSize().isValid();
}

void VNImageFilesWriteProcessorPrivate::EncodePng(VNProgressProxy& proxy)
{
    VNInternalPngEncoder::Options options;
    options.colourType = png.m_colorSpace == WritePngColourRGB ? 2 : 6;
    options.level = png.m_compressionLevel;
    if (HoldsProfile())
        options.iccProfile = ProfileBytes();
    // The strips read their rows from the tiles themselves.
    VNInternalPngEncoder::Job encoding(
        [this](int first, int last, uchar* out) { VNImageFilesTileRows::Read(image, first, last, out); },
        image.GetWidth(), image.GetHeight(), options, [&proxy] { return proxy.IsCancelled(); });
    QByteArray encoded;
    // The scale of the writer's other coders: the pixel transfer up to 30,
    // the encoding beyond.
    proxy.SetValue(0);
    const bool ok = encoding.Finish(encoded, [&proxy](int percent) { proxy.SetValue(30 + percent * 70 / 100); });
    if (!ok)
    {
        if (!proxy.IsCancelled())
        {
            KL_LOG_ERROR(VNImageFilesWriteMagick::LogSource, QStringLiteral("PNG encoding error."));
            status = WritePngFailed;
        }
        return;
    }
    if (std::fwrite(encoded.constData(), 1, size_t(encoded.size()), target->Stream()) != size_t(encoded.size()))
    {
        KL_LOG_ERROR(VNImageFilesWriteMagick::LogSource, QStringLiteral("Write error."));
        status = WritePngFailed;
    }
}
