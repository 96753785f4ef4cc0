// The native writer's encoders: pictures into PNG streams in memory, those
// streams into the target, and the thumbnail.
#include "VNInternalWriteProcessor.h"

#include "KLLog.h"
#include "VNInternalPngEncoder.h"
#include "VNInternalWriteProcessorPrivate.h"
#include "VNProgressProxy.h"

#include <QtCore/QCoreApplication>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr qint64 InternalCopyChunk = 1048576;
constexpr int InternalThumbnailSide = 256;

QString InternalEncodingStage(const char* text)
{
    return QCoreApplication::translate("VNInternalWriteProcessor", text);
}

// The thumbnail's size: the picture scaled to fit 256 x 256, aspect kept.
QSize InternalThumbnailSize(int width, int height)
{
    const double scale = std::min(double(InternalThumbnailSide) / width, double(InternalThumbnailSide) / height);
    return QSize(std::max(1, int(std::floor(width * scale + 0.5))), std::max(1, int(std::floor(height * scale + 0.5))));
}
} // namespace

bool VNInternalWriteProcessor::EncodeRaster(const Image& image, QByteArray& data)
{
    data.clear();
    VNProgressProxy* progress = d->progress;
    progress->SetStage(InternalEncodingStage("Temporary data writing:"), -1);
    progress->SetRange(0, 100);
    progress->SetValue(0);
    if (image.IsEmpty())
        return false;
    return d->EncodePixels(image, data, nullptr);
}

bool VNInternalWriteProcessorPrivate::EncodePixels(const VNInternalWriteProcessor::Image& image, QByteArray& png,
                                                   QByteArray* thumbnail)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const unsigned rowBytes = unsigned(width) * 4;
    // The rows leave the tiles here, on the thread that holds the picture's
    // lock; the strips are filtered and deflated on the pool. Every byte is
    // written before it is read, so the buffer starts uninitialised.
    std::unique_ptr<uchar[]> buffer(new uchar[size_t(rowBytes) * size_t(height)]);
    uchar* const pixels = buffer.get();
    for (int y = 0; y < height; ++y)
    {
        if (q->IsCancelled())
            return false;
        image.GetRow(unsigned(y), 0, pixels + size_t(y) * rowBytes, rowBytes);
        progress->SetValue(y * 100 / height);
    }
    progress->SetValue(0);
    const auto cancelled = [this] { return q->IsCancelled(); };
    const auto stripDone = [this](int value) { progress->SetValue(value); };
    if (!VNInternalPngEncoder::Encode(pixels, width, height, int(rowBytes), png, {}, cancelled, stripDone))
    {
        if (!q->IsCancelled())
            KL_LOG_ERROR(LogSource, QStringLiteral("PNG encoding error."));
        return false;
    }
    if (!thumbnail)
        return true;
    // Point sampling: each thumbnail pixel is the picture's pixel under its
    // centre.
    const QSize size = InternalThumbnailSize(width, height);
    std::vector<uchar> small(size_t(size.width()) * size_t(size.height()) * 4);
    for (int y = 0; y < size.height(); ++y)
    {
        const int sy = int((y + 0.5) * height / size.height());
        for (int x = 0; x < size.width(); ++x)
        {
            const int sx = int((x + 0.5) * width / size.width());
            std::memcpy(&small[(size_t(y) * size_t(size.width()) + size_t(x)) * 4],
                        pixels + size_t(sy) * rowBytes + size_t(sx) * 4, 4);
        }
    }
    return VNInternalPngEncoder::Encode(small.data(), size.width(), size.height(), size.width() * 4, *thumbnail);
}

bool VNInternalWriteProcessor::WriteRasterData(const QByteArray& data, QIODevice* target)
{
    return d->CopyData(data, target, true);
}

bool VNInternalWriteProcessorPrivate::CopyData(const QByteArray& data, QIODevice* target, bool withStage)
{
    if (withStage)
    {
        progress->SetStage(InternalEncodingStage("Raster data writing:"), -1);
        progress->SetRange(0, 100);
    }
    progress->SetValue(0);
    const qint64 total = data.size();
    qint64 written = 0;
    while (written < total)
    {
        const qint64 chunk = qMin(total - written, InternalCopyChunk);
        if (target->write(data.constData() + written, chunk) != chunk)
        {
            KL_LOG_ERROR(LogSource, QStringLiteral("Write error."));
            return false;
        }
        written += chunk;
        progress->SetValue(int(written * 100 / total));
    }
    return true;
}

bool VNInternalWriteProcessorPrivate::EncodeThumbnail(const QImage& source, QByteArray& png) const
{
    png.clear();
    if (source.isNull() || source.width() == 0 || source.height() == 0)
        return true;
    const QImage picture = source.convertToFormat(QImage::Format_ARGB32);
    if (VNInternalPngEncoder::Encode(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                                     png))
        return true;
    KL_LOG_ERROR(LogSource, QStringLiteral("PNG encoding error."));
    return false;
}
