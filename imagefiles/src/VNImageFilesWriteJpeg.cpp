// JPEG files of the general writer with a record, at full size and without a
// file size limit, are encoded here with the JPEG library rather than by
// ImageMagick's coder: bands of rows are composed over white on the pool
// while the encoder consumes earlier bands, so that no copy of the whole
// picture is made. The samples, settings and markers are those that
// ImageMagick's coder writes for the same record.
#include "VNImageFilesWriteProcessorPrivate.h"

#include "KLLog.h"
#include "KLParallelFor.h"
#include "VNImageFilesJpegEncoder.h"
#include "VNImageFilesTileRows.h"
#include "VNImageFilesWriteMagick.h"
#include "VNImageFilesWriter.h"
#include "VNProgressProxy.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>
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

// The coder writes a grey file when every composed pixel is grey.
bool WriteJpegIsGrey(const VNImageFilesWriteProcessor::Image& image)
{
    std::atomic<bool> coloured{false};
    const int height = image.GetHeight();
    KLParallelFor((height + WriteJpegBand - 1) / WriteJpegBand, [&](int band) {
        if (coloured.load(std::memory_order_relaxed))
            return;
        std::vector<Magick::PixelPacket> pixels;
        WriteJpegCompose(image, band * WriteJpegBand, std::min(height, (band + 1) * WriteJpegBand), pixels);
        for (const Magick::PixelPacket& p : pixels)
            if (p.red != p.green || p.green != p.blue)
            {
                coloured.store(true, std::memory_order_relaxed);
                return;
            }
    });
    return !coloured;
}

// Band n's samples as the coder takes them from the quanta.
QByteArray WriteJpegSamples(const VNImageFilesWriteProcessor::Image& image, int band, bool grey)
{
    const int first = band * WriteJpegBand;
    std::vector<Magick::PixelPacket> pixels;
    WriteJpegCompose(image, first, std::min(image.GetHeight(), first + WriteJpegBand), pixels);
    QByteArray samples(int(pixels.size() * (grey ? 1 : 3)), Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(samples.data());
    for (const Magick::PixelPacket& p : pixels)
    {
        *out++ = MagickCore::ScaleQuantumToChar(p.red);
        if (grey)
            continue;
        *out++ = MagickCore::ScaleQuantumToChar(p.green);
        *out++ = MagickCore::ScaleQuantumToChar(p.blue);
    }
    return samples;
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
    settings.grey = WriteJpegIsGrey(image);
    const bool grey = settings.grey;
    const int bands = (height + WriteJpegBand - 1) / WriteJpegBand;
    // Enough bands ahead to keep every pool thread busy while the encoder
    // takes one.
    const int ahead = std::max(2, 2 * QThreadPool::globalInstance()->maxThreadCount());
    std::vector<QFuture<QByteArray>> pending(static_cast<size_t>(bands));
    const auto start = [&](int band) {
        pending[size_t(band)] = QtConcurrent::run([this, band, grey] {
            try
            {
                return WriteJpegSamples(image, band, grey);
            }
            catch (...)
            {
                return QByteArray();
            }
        });
    };
    for (int band = 0; band < std::min(ahead, bands); ++band)
        start(band);
    QByteArray current;
    bool unreadable = false;
    const auto next = [&](int band) -> const uchar* {
        current = pending[size_t(band)].result();
        pending[size_t(band)] = QFuture<QByteArray>();
        if (band + ahead < bands)
            start(band + ahead);
        proxy.SetValue(int(qint64(band) * 100 / bands));
        unreadable = current.isEmpty();
        if (unreadable || proxy.IsCancelled())
            return nullptr;
        return reinterpret_cast<const uchar*>(current.constData());
    };
    QString error;
    const bool written = VNImageFilesJpegEncoder::Encode(target->Stream(), image.GetWidth(), height, settings,
                                                         WriteJpegBand, next, error);
    // The bands still running read the image.
    for (QFuture<QByteArray>& band : pending)
        band.waitForFinished();
    if (written || (proxy.IsCancelled() && !unreadable))
        return;
    KL_LOG_ERROR(VNImageFilesWriteMagick::LogSource,
                 unreadable ? QStringLiteral("The pixels of \"%1\" cannot be read.").arg(fileName)
                            : QStringLiteral("JPEG encoding error: %1").arg(error));
    status = WriteJpegFailed;
}
