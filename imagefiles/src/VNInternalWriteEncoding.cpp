// The native writer's encoders: pictures into PNG streams in memory, all of a
// document's at once on the pool, those streams into the target, and the
// thumbnail.
#include "VNInternalWriteProcessor.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"
#include "KLStraightImage.h"
#include "VNImageFilesTileRows.h"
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
// CopyData reports progress after each chunk of this size. A 2500000-byte stream goes out as
// 1048576, 1048576 and 402848 bytes.
constexpr qint64 InternalCopyChunk = 1048576;
constexpr int InternalThumbnailSide = 256;

QString InternalEncodingStage(const char* text)
{
    return QCoreApplication::translate("VNInternalWriteProcessor", text);
}

// The thumbnail's size: the picture scaled to fit 256 x 256, aspect kept.
QSize InternalThumbnailSize(int width, int height)
{
    // The smaller ratio wins, so the longer side becomes 256: 1024 x 512 gives 0.25 and 256 x 128.
    // A small picture is enlarged, 64 x 32 also ending as 256 x 128. Both sides must be non-zero,
    // as they are divisors.
    const double scale = std::min(double(InternalThumbnailSide) / width, double(InternalThumbnailSide) / height);
    // Rounds to the nearest pixel but keeps at least one: 10000 x 10 has scale 0.0256, whose
    // height of 0.256 would round to 0.
    return QSize(std::max(1, int(std::floor(width * scale + 0.5))), std::max(1, int(std::floor(height * scale + 0.5))));
}
} // namespace

// Needs BeginProgress first, since the progress object is used without a null test. An empty
// picture returns false here, whereas TakePicture treats one as success with no data.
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

std::unique_ptr<VNInternalPngEncoder::Job>
VNInternalWriteProcessorPrivate::StartEncoding(const VNInternalWriteProcessor::Image& image)
{
    // The copy shares the tiles: an edit meanwhile detaches its own.
    const VNInternalWriteProcessor::Image pixels = image;
    // The reader lambda holds its own image, so the job can go on reading rows after the caller's
    // picture or lock is gone. The cancel callback holds this object's pointer, so the job must be
    // destroyed before it.
    return std::make_unique<VNInternalPngEncoder::Job>(
        [pixels](int first, int last, uchar* out) { VNImageFilesTileRows::Read(pixels, first, last, out); },
        image.GetWidth(), image.GetHeight(), VNInternalPngEncoder::Options(), [this] { return q->IsCancelled(); });
}

// Collects the result of a started job. Progress is optional, and a false return after a cancel is
// not logged as an encoding error.
bool VNInternalWriteProcessorPrivate::FinishEncoding(VNInternalPngEncoder::Job& encoding, QByteArray& png)
{
    if (encoding.Finish(png, [this](int value) {
            if (progress)
                progress->SetValue(value);
        }))
        return true;
    if (!q->IsCancelled())
        KL_LOG_ERROR(LogSource, QStringLiteral("PNG encoding error."));
    return false;
}

bool VNInternalWriteProcessorPrivate::EncodePixels(const VNInternalWriteProcessor::Image& image, QByteArray& png,
                                                   QByteArray* thumbnail)
{
    const std::unique_ptr<VNInternalPngEncoder::Job> encoding = StartEncoding(image);
    // Point sampling while the pool encodes: each thumbnail pixel is the
    // picture's pixel under its centre.
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const QSize size = thumbnail ? InternalThumbnailSize(width, height) : QSize(0, 0);
    // Without a thumbnail the size is 0 x 0, so both buffers are empty and the loop below does not
    // run.
    std::vector<uchar> small(size_t(size.width()) * size_t(size.height()) * 4);
    std::vector<uchar> row(thumbnail ? size_t(width) * 4 : 0);
    for (int y = 0; y < size.height(); ++y)
    {
        // The half keeps the sample at the centre and inside the picture: with 1000 rows scaled to
        // 256, y = 0 reads row 1 and y = 255 reads row 998.
        const int sy = int((y + 0.5) * height / size.height());
        VNImageFilesTileRows::Read(image, sy, sy + 1, row.data());
        for (int x = 0; x < size.width(); ++x)
        {
            const int sx = int((x + 0.5) * width / size.width());
            std::memcpy(&small[(size_t(y) * size_t(size.width()) + size_t(x)) * 4], &row[size_t(sx) * 4], 4);
        }
    }
    // The thumbnail is only encoded once the full picture has succeeded, so a failure or cancel
    // leaves the caller's thumbnail array untouched.
    if (!FinishEncoding(*encoding, png))
        return false;
    return !thumbnail ||
           VNInternalPngEncoder::Encode(small.data(), size.width(), size.height(), size.width() * 4, *thumbnail);
}

void VNInternalWriteProcessorPrivate::StartPictures()
{
    const uint layers = document->GetLayersCount();
    // Layers are taken from index 1, channels further down from 0. A mask is queued whatever the
    // type of its layer.
    for (uint index = 1; index < layers; ++index)
    {
        if (document->GetLayerType(index) == KLDocumentInterface::RasterLayer)
            StartPicture(LayerPicture, index);
        if (document->HasMask(index))
            StartPicture(MaskPicture, index);
    }
    if (document->HasSelection())
        StartPicture(SelectionPicture, 0);
    const int channels = document->GetChannelsCount();
    for (int index = 0; index < channels; ++index)
        StartPicture(ChannelPicture, uint(index));
}

// Copies one picture under its read lock and starts its encoding after the lock is released, so
// the document is not held while the pool works. A null picture pointer leaves the copy empty.
void VNInternalWriteProcessorPrivate::StartPicture(PictureKind kind, uint index)
{
    const KLDocumentInterface* source = document;
    VNInternalWriteProcessor::Image pixels;
    const auto take = [&pixels](const VNInternalWriteProcessor::Image* image) {
        if (image)
            pixels = *image;
    };
    switch (kind)
    {
    case LayerPicture:
    {
        KLDocumentLayerLockerForRead locker(document, index);
        take(source->GetLayerImage(index));
        break;
    }
    case MaskPicture:
    {
        KLDocumentLayerLockerForRead locker(document, index);
        take(source->GetMaskImage(index));
        break;
    }
    case SelectionPicture:
    {
        KLDocumentSelectionLockerForRead locker(document);
        take(&source->GetSelectionMask());
        break;
    }
    case ChannelPicture:
    {
        KLDocumentChannelLockerForRead locker(document, index);
        take(source->GetChannelImage(index));
        break;
    }
    }
    // A null entry records that the picture was looked up and is empty. TakePicture can then tell
    // it from one that was not started.
    pictures[PictureKey(kind, index)] = pixels.IsEmpty() ? nullptr : StartEncoding(pixels);
}

// Hands over the PNG of one picture, starting the job now if StartPictures did not. The entry is
// removed, so each encoding is taken once and its memory goes as soon as the caller is done.
// Progress must have begun.
bool VNInternalWriteProcessorPrivate::TakePicture(PictureKind kind, uint index, QByteArray& data, const char* message)
{
    data.clear();
    const PictureKey key(kind, index);
    if (pictures.find(key) == pictures.end())
        StartPicture(kind, index);
    const auto found = pictures.find(key);
    // The job is moved out before the erase, which would otherwise destroy it along with its map
    // entry.
    const std::unique_ptr<VNInternalPngEncoder::Job> encoding = std::move(found->second);
    pictures.erase(found);
    if (!encoding)
        return true;
    progress->SetStage(InternalEncodingStage("Temporary data writing:"), -1);
    progress->SetRange(0, 100);
    progress->SetValue(0);
    if (FinishEncoding(*encoding, data))
        return true;
    KL_LOG_ERROR(LogSource, QString::fromLatin1(message));
    return false;
}

bool VNInternalWriteProcessor::WriteRasterData(const QByteArray& data, QIODevice* target)
{
    return d->CopyData(data, target, true);
}

// Copies in chunks so that progress can move. WriteImage passes false for the stage to keep its
// own stage text and range in place.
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
        // A short write counts as a failure and is not retried.
        if (target->write(data.constData() + written, chunk) != chunk)
        {
            KL_LOG_ERROR(LogSource, QStringLiteral("Write error."));
            return false;
        }
        written += chunk;
        // Empty data does not enter the loop, so total is not zero here. For 2500000 bytes the
        // reported values are 41, 83 and 100.
        progress->SetValue(int(written * 100 / total));
    }
    return true;
}

bool VNInternalWriteProcessorPrivate::EncodeThumbnail(const QImage& source, QByteArray& png) const
{
    png.clear();
    // No picture is not an error: the PNG stays empty and the header then records a thumbnail of
    // size 0.
    if (source.isNull() || source.width() == 0 || source.height() == 0)
        return true;
    const QImage picture = KLStraightImage(source);
    // The row stride is passed separately because a QImage row may be padded beyond its pixels.
    if (VNInternalPngEncoder::Encode(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                                     png))
        return true;
    KL_LOG_ERROR(LogSource, QStringLiteral("PNG encoding error."));
    return false;
}
