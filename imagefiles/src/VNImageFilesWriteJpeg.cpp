// JPEG files of the general writer with a record, at full size and without a
// file size limit, are encoded here with the JPEG library rather than by
// ImageMagick's coder: bands of rows are composed over white and taken to
// their coefficients on the pool, so that no copy of the whole picture's
// colour samples is made; a grey picture's one sample a pixel, composed once
// to tell that it is grey, is kept for its encoding, unless the file embeds
// an RGB profile, which only colour samples may carry. The samples, settings
// and markers are those that ImageMagick's coder writes for the same record.
#include "VNImageFilesWriteProcessorPrivate.h"

#include "KLLog.h"
#include "KLParallelFor.h"
#include "VNImageFilesJpegEncoder.h"
#include "VNImageFilesTileRows.h"
#include "VNImageFilesWriteMagick.h"
#include "VNImageFilesWriter.h"
#include "VNProgressProxy.h"

#include <QtCore/QMutex>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
constexpr int WriteJpegFailed = 2;
// Rows of a band: one tile row.
constexpr int WriteJpegBand = 128;

VNImageFilesJpegEncoder::Settings::Dct WriteJpegMethod(int method)
{
    // The record's numbers as the coder reads its names: "fastest" is the
    // fast integer method, and an unknown one the default, the slow one.
    using Settings = VNImageFilesJpegEncoder::Settings;
    switch (method)
    {
    case 1:
    case 3:
        return Settings::FastInteger;
    case 2:
        return Settings::FloatingPoint;
    default:
        return Settings::SlowInteger;
    }
}

// Rows first .. last - 1 of the image, composed over white as ImageMagick's
// quanta, each pixel's quanta in pixels.
void WriteJpegCompose(const VNImageFilesWriteProcessor::Image& image, int first, int last,
                      std::vector<Magick::PixelPacket>& pixels)
{
    const size_t width = size_t(image.GetWidth());
    std::vector<uchar> bgra(size_t(last - first) * width * 4);
    VNImageFilesTileRows::Read(image, first, last, bgra.data());
    pixels.resize(size_t(last - first) * width);
    VNImageFilesWriteMagick::FillRowOverWhite(bgra.data(), pixels.size(), pixels.data());
}

// The coder writes a grey file when every composed pixel is grey. A band is
// looked at row by row, so that a coloured picture is known after a row of
// each band running at once rather than after whole bands. The grey samples
// composed on the way are kept, band by band, for the encoder; a coloured
// picture keeps none.
bool WriteJpegIsGrey(const VNImageFilesWriteProcessor::Image& image, std::vector<std::vector<uchar>>& greyBands)
{
    std::atomic<bool> coloured{false};
    const int height = image.GetHeight();
    const size_t width = size_t(image.GetWidth());
    greyBands.assign(size_t((height + WriteJpegBand - 1) / WriteJpegBand), {});
    KLParallelFor(int(greyBands.size()), [&](int band) {
        if (coloured.load(std::memory_order_relaxed))
            return;
        const int first = band * WriteJpegBand;
        const int last = std::min(height, first + WriteJpegBand);
        std::vector<uchar>& samples = greyBands[size_t(band)];
        samples.resize(size_t(last - first) * width);
        uchar* out = samples.data();
        std::vector<Magick::PixelPacket> pixels;
        for (int y = first; y < last; ++y)
        {
            if (coloured.load(std::memory_order_relaxed))
                break;
            WriteJpegCompose(image, y, y + 1, pixels);
            const bool grey = std::all_of(pixels.begin(), pixels.end(), [](const Magick::PixelPacket& p) {
                return p.red == p.green && p.green == p.blue;
            });
            if (!grey)
            {
                coloured.store(true, std::memory_order_relaxed);
                break;
            }
            for (const Magick::PixelPacket& p : pixels)
                *out++ = MagickCore::ScaleQuantumToChar(p.red);
        }
        if (coloured.load(std::memory_order_relaxed))
            std::vector<uchar>().swap(samples);
    });
    if (coloured)
        greyBands.clear();
    return !coloured;
}

// Band n's red, green and blue samples as the coder takes them from the
// quanta. An opaque pixel's quanta are its bytes scaled up, which scale back
// to the same bytes: only the others are composed.
void WriteJpegColourSamples(const VNImageFilesWriteProcessor::Image& image, int band, uchar* out)
{
    const int first = band * WriteJpegBand;
    const int last = std::min(image.GetHeight(), first + WriteJpegBand);
    std::vector<uchar> bgra(size_t(last - first) * size_t(image.GetWidth()) * 4);
    VNImageFilesTileRows::Read(image, first, last, bgra.data());
    for (const uchar* pixel = bgra.data(); pixel != bgra.data() + bgra.size(); pixel += 4)
    {
        if (pixel[3] == 255)
        {
            *out++ = pixel[2];
            *out++ = pixel[1];
            *out++ = pixel[0];
            continue;
        }
        Magick::PixelPacket composed;
        VNImageFilesWriteMagick::FillRowOverWhite(pixel, 1, &composed);
        *out++ = MagickCore::ScaleQuantumToChar(composed.red);
        *out++ = MagickCore::ScaleQuantumToChar(composed.green);
        *out++ = MagickCore::ScaleQuantumToChar(composed.blue);
    }
}
} // namespace

bool VNImageFilesWriteProcessorPrivate::EncodesJpegItself(const std::string& coder) const
{
    // A file size limit (the coder's search over qualities), a scaled copy,
    // a quality the coder would replace and ImageMagick's own choices without
    // a record all stay with ImageMagick.
    const QVariant extent = FormatOption(VNImageFilesWriter::MaxFileSize);
    return coder == "JPEG" && formatKind == JPEGRecord && jpeg.m_quality >= 1 && jpeg.m_quality <= 100 &&
           !(extent.userType() == QMetaType::LongLong && !extent.isNull()) && !LimitedSize().isValid();
}

void VNImageFilesWriteProcessorPrivate::EncodeJpeg(VNProgressProxy& proxy)
{
    const int height = image.GetHeight();
    VNImageFilesJpegEncoder::Settings settings;
    settings.quality = jpeg.m_quality;
    settings.progressive = jpeg.m_progressive;
    // The coder optimises the Huffman tables whenever memory allows, asked or
    // not.
    settings.optimizeCoding = true;
    settings.dct = WriteJpegMethod(jpeg.m_dctMethod);
    settings.iccProfile = ProfileBytes();
    std::vector<std::vector<uchar>> greyBands;
    settings.grey = (settings.iccProfile.isEmpty() || GreyFitsProfile()) && WriteJpegIsGrey(image, greyBands);
    const bool grey = settings.grey;
    const int bands = (height + WriteJpegBand - 1) / WriteJpegBand;
    // The bands are made on pool threads; the progress counts those done, the
    // entropy coding after them being the last share.
    std::atomic<bool> unreadable{false};
    QMutex progressLock;
    int done = 0;
    const auto band = [&](int n, uchar* samples) {
        if (proxy.IsCancelled())
            return false;
        try
        {
            if (grey)
            {
                // The band's kept samples are given up once handed over.
                std::vector<uchar> kept;
                kept.swap(greyBands[size_t(n)]);
                std::memcpy(samples, kept.data(), kept.size());
            }
            else
            {
                WriteJpegColourSamples(image, n, samples);
            }
        }
        catch (...)
        {
            unreadable.store(true);
            return false;
        }
        QMutexLocker lock(&progressLock);
        proxy.SetValue(int(qint64(++done) * 100 / (bands + 1)));
        return true;
    };
    QString error;
    const bool written = VNImageFilesJpegEncoder::Encode(target->Stream(), image.GetWidth(), height, settings,
                                                         WriteJpegBand, band, error);
    if (written || (proxy.IsCancelled() && !unreadable))
        return;
    KL_LOG_ERROR(VNImageFilesWriteMagick::LogSource,
                 unreadable ? QStringLiteral("The pixels of \"%1\" cannot be read.").arg(fileName)
                            : QStringLiteral("JPEG encoding error: %1").arg(error));
    status = WriteJpegFailed;
}
