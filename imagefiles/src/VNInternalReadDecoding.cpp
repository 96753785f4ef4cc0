// The native reader's decoders and conversion: PNG streams of the file into
// tiled images (straight from the file, or through ImageMagick from memory
// for the streams that need its colour handling), the thumbnail from memory,
// and the document brought to a colour profile or flattened.
#include "VNInternalReadProcessor.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"
#include "VNCMSTransform.h"
#include "VNImageFilesMagick.h"
#include "VNImageFilesReadFile.h"
#include "VNInternalFormat.h"
#include "VNInternalPngDecoder.h"
#include "VNInternalReadProcessorPrivate.h"
#include "VNProgressProxy.h"
#include "VNTileTransformStepper.h"

#include <Magick++.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QBrush>

#include <vector>

namespace
{
QString ReadDecodingStage(const char* text)
{
    // The context is the class name, written out because this free function has no tr() of that
    // class.
    return QCoreApplication::translate("VNInternalReadProcessor", text);
}

bool ReadDecodingTooLarge(size_t columns, size_t rows)
{
    // A side exactly at the limit still passes.
    return columns > KLDocumentInterface::MAX_DOC_DIMENSION || rows > KLDocumentInterface::MAX_DOC_DIMENSION;
}

// An ImageMagick read: a warning is logged and the read counts as done.
void ReadDecodingTolerant(const std::function<void()>& step)
{
    // Only warnings stop here. Magick errors go on to the caller's handler, which makes the read
    // fail.
    try
    {
        step();
    }
    catch (const Magick::Warning& warning)
    {
        KL_LOG_ERROR(VNInternalReadProcessorPrivate::LogSource, QString::fromUtf8(warning.what()));
    }
}

// Each row of a decoded image as bytes blue, green, red, alpha; stops at a
// cancel.
void ReadDecodingRows(Magick::Image& magick, VNProgressProxy* progress,
                      const std::function<void(int, const uchar*)>& take)
{
    const size_t columns = magick.columns();
    const int rows = int(magick.rows());
    const bool matte = magick.matte();
    std::vector<uchar> row(columns * 4);
    for (int y = 0; y < rows; ++y)
    {
        // The loop ends quietly and the remaining rows are never delivered. The caller sees no
        // failure, so a cancel has to be asked for separately.
        if (progress->IsCancelled())
            break;
        const Magick::PixelPacket* pixels = magick.getConstPixels(0, ssize_t(y), columns, 1);
        // Thrown as a Magick error so that it ends in the same handler as a failed decode.
        if (!pixels)
            throw Magick::ErrorCache("no pixels");
        VNImageFilesMagick::ConvertRow(pixels, columns, matte, row.data());
        take(y, row.data());
        // Runs from 0 to just under 100: with 200 rows, row 50 reports 25 and the last row 99.
        progress->SetValue(y * 100 / rows);
    }
}
} // namespace

// Tries the PNG decoder straight on the device first. Only a stream it calls unsupported is read
// again for ImageMagick; a refused or failed one ends the attempt. The caller must have placed the
// device at the first byte of the data.
bool VNInternalReadProcessor::ReadRasterData(QIODevice* device, Image& image, quint64 dataSize)
{
    VNProgressProxy* progress = d->progress;
    progress->SetStage(ReadDecodingStage("Raster data reading:"), -1);
    progress->SetRange(0, 100);
    progress->SetValue(0);
    if (dataSize > VNInternalRead::BytesLeft(device))
    {
        KL_LOG_ERROR(d->LogSource, QStringLiteral("Read raster error."));
        return false;
    }
    // Callers treat this false as damage, yet the user is not told so: RunJob puts a cancel before
    // the processor's status.
    if (IsCancelled())
        return false;
    // Kept for the second attempt, as the first may have consumed part of the stream.
    const qint64 start = device->pos();
    int rows = 0;
    VNInternalPngDecoder::Target target;
    // The size limit is tested before the image is allocated. The row callback depends on this one
    // for both the image and the row count.
    target.accept = [&](int width, int height) {
        if (ReadDecodingTooLarge(size_t(width), size_t(height)))
            return false;
        image = Image(unsigned(width), unsigned(height));
        rows = height;
        return true;
    };
    // A cancel leaves the picture partly filled.
    target.row = [&](int y, const uchar* row) {
        if (progress->IsCancelled())
            return false;
        image.SetRow(unsigned(y), 0, row, unsigned(image.GetWidth()) * 4);
        progress->SetValue(y * 100 / rows);
        return true;
    };
    QString error;
    switch (VNInternalPngDecoder::Decode(device, dataSize, target, error))
    {
    case VNInternalPngDecoder::Result::Decoded:
        return true;
    case VNInternalPngDecoder::Result::Refused:
        KL_LOG_ERROR(d->LogSource, QStringLiteral("Image is too large."));
        return false;
    case VNInternalPngDecoder::Result::Failed:
        KL_LOG_ERROR(d->LogSource, error);
        return false;
    case VNInternalPngDecoder::Result::Unsupported:
        break;
    }
    // The stream again, whole, for ImageMagick; only its PNG coder may read
    // the bytes, whatever they hold.
    if (!device->seek(start))
    {
        KL_LOG_ERROR(d->LogSource, QStringLiteral("Read raster error."));
        return false;
    }
    const QByteArray bytes = device->read(qint64(dataSize));
    // A short read would hand ImageMagick a truncated stream, so it is turned down here.
    if (quint64(bytes.size()) != dataSize)
    {
        KL_LOG_ERROR(d->LogSource, QStringLiteral("Read raster error."));
        return false;
    }
    try
    {
        const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        Magick::Image magick;
        magick.magick("PNG");
        magick.subImage(0);
        magick.subRange(1);
        // Ping fetches the dimensions without the pixels, so an oversized picture is turned away
        // before memory is spent on it.
        ReadDecodingTolerant([&] { magick.ping(blob); });
        if (ReadDecodingTooLarge(magick.columns(), magick.rows()))
        {
            KL_LOG_ERROR(d->LogSource, QStringLiteral("Image is too large."));
            return false;
        }
        // Stored data always holds pixels: an empty picture is stored as no
        // data at all.
        if (magick.columns() == 0 || magick.rows() == 0)
        {
            KL_LOG_ERROR(d->LogSource, QStringLiteral("Read raster error."));
            return false;
        }
        image = Image(unsigned(magick.columns()), unsigned(magick.rows()));
        Magick::Image pixels;
        pixels.magick("PNG");
        pixels.subImage(0);
        pixels.subRange(1);
        MagickCore::SetImageInfoProgressMonitor(pixels.imageInfo(), VNImageFilesMagick::ProgressMonitor, progress);
        ReadDecodingTolerant([&] { pixels.read(blob); });
        VNImageFilesMagick::RemoveMonitors(pixels);
        // The target was sized from the ping. Should the full read differ, the rows copied below
        // would no longer fit the fixed rowBytes.
        if (pixels.columns() != size_t(image.GetWidth()) || pixels.rows() != size_t(image.GetHeight()))
        {
            KL_LOG_ERROR(d->LogSource, QStringLiteral("Read raster error."));
            return false;
        }
        // Brought to sRGB before the rows are taken, since those are copied as plain blue, green,
        // red and alpha bytes.
        pixels.colorSpace(Magick::sRGBColorspace);
        progress->SetValue(0);
        const unsigned rowBytes = unsigned(image.GetWidth()) * 4;
        ReadDecodingRows(pixels, progress, [&](int y, const uchar* row) { image.SetRow(unsigned(y), 0, row, rowBytes); });
    }
    catch (const Magick::Exception& e)
    {
        KL_LOG_ERROR(d->LogSource, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void VNInternalReadProcessor::ReadThumbnail()
{
    d->Guarded([this] {
        QFile file(VNImageFilesReadFile::LocalName(d->fileName));
        VNInternalFileHeader header;
        quint64 origin = 0;
        if (!d->Open(file) || !d->ReadStart(file, header, origin))
            return;
        // The thumbnail offset counts from the origin found by ReadStart, not necessarily from the
        // first byte of the file.
        if (!VNInternalRead::SeekTo(&file, origin, header.GetThumbnailOffset()))
        {
            d->Damaged("Read thumbnail error.");
            return;
        }
        d->BeginProgress();
        if (!DecodeThumbnail(&file, header.GetThumbnailSize(), d->thumbnail))
        {
            // A picture filled in part is no answer.
            d->thumbnail = QImage();
            d->Fail(16);
        }
    });
}

bool VNInternalReadProcessor::DecodeThumbnail(QIODevice* device, quint64 size, QImage& thumbnail)
{
    if (size > VNInternalRead::BytesLeft(device))
    {
        KL_LOG_ERROR(d->LogSource, QStringLiteral("Read thumbnail error."));
        return false;
    }
    const QByteArray bytes = device->read(qint64(size));
    if (quint64(bytes.size()) != size)
    {
        KL_LOG_ERROR(d->LogSource, QStringLiteral("Read thumbnail error."));
        return false;
    }
    VNProgressProxy* progress = d->progress;
    try
    {
        const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        Magick::Image magick;
        magick.magick("PNG");
        magick.subImage(0);
        magick.subRange(1);
        // The writer stores a whole PNG stream: a warning means damage, and
        // so does a picture without pixels.
        magick.ping(blob);
        if (ReadDecodingTooLarge(magick.columns(), magick.rows()))
        {
            KL_LOG_ERROR(d->LogSource, QStringLiteral("Image is too large."));
            return false;
        }
        Magick::Image pixels;
        pixels.magick("PNG");
        pixels.subImage(0);
        pixels.subRange(1);
        progress->SetStage(ReadDecodingStage("Reading an image:"), -1);
        progress->SetRange(0, 100);
        progress->SetValue(0);
        MagickCore::SetImageInfoProgressMonitor(pixels.imageInfo(), VNImageFilesMagick::ProgressMonitor, progress);
        pixels.read(blob);
        VNImageFilesMagick::RemoveMonitors(pixels);
        if (pixels.columns() == 0 || pixels.rows() == 0)
        {
            KL_LOG_ERROR(d->LogSource, QStringLiteral("Read thumbnail error."));
            return false;
        }
        // Tested again on the decoded picture, because the earlier check saw only the dimensions
        // that the ping reported.
        if (ReadDecodingTooLarge(pixels.columns(), pixels.rows()))
            return false;
        if (pixels.colorSpace() != Magick::sRGBColorspace)
            pixels.colorSpace(Magick::sRGBColorspace);
        // On little-endian machines this format lies in memory as blue, green, red, alpha, the
        // order ReadDecodingRows delivers, so whole rows can be copied.
        thumbnail = QImage(int(pixels.columns()), int(pixels.rows()), QImage::Format_ARGB32);
        progress->SetStage(ReadDecodingStage("Converting an image:"), -1);
        progress->SetRange(0, 100);
        progress->SetValue(0);
        const size_t rowBytes = pixels.columns() * 4;
        ReadDecodingRows(pixels, progress,
                         [&](int y, const uchar* row) { std::memcpy(thumbnail.scanLine(y), row, rowBytes); });
    }
    catch (const Magick::Exception& e)
    {
        // Magick::Warning derives from Magick::Exception, so a warning from the ping or the read
        // ends here as well, unlike in ReadRasterData.
        KL_LOG_ERROR(d->LogSource, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Converts the raster and text layers if asked to, then assigns the target profile in either case.
// Without a conversion the stored colour values stay the same and are merely read under the new
// profile.
void VNInternalReadProcessor::ConvertProfile(const VNCMSProfile& target, bool convert)
{
    if (!d->document)
        return;
    d->Guarded([&] {
        KLDocumentInterface* document = d->document;
        const VNCMSProfile source = document->GetICCProfile();
        // With either profile empty there is nothing to convert from or to, so only the assignment
        // below takes place.
        if (convert && !source.IsEmpty() && !target.IsEmpty())
        {
            d->BeginProgress();
            const uint count = document->GetLayersCount();
            // Index 0 is passed over; the conversion starts with layer 1, the index at which a
            // background layer is recognised on reading.
            for (uint index = 1; index < count; ++index)
            {
                switch (document->GetLayerType(index))
                {
                case KLDocumentInterface::RasterLayer:
                    ConvertRasterLayer(index, source, target);
                    break;
                case KLDocumentInterface::TextLayer:
                    ConvertTextLayer(index, source, target);
                    break;
                default:
                    break;
                }
            }
        }
        // Assigned after the loop, so an exception thrown by a layer's conversion skips it.
        document->SetICCProfile(target);
    });
}

void VNInternalReadProcessor::ConvertRasterLayer(uint index, const VNCMSProfile& source, const VNCMSProfile& target)
{
    VNProgressProxy* progress = d->progress;
    progress->SetStage(ReadDecodingStage("Raster conversion:"), -1);
    progress->SetRange(0, 100);
    progress->SetValue(0);
    const VNCMSTransform transform(source, target);
    // Held until the method returns, so the layer stays locked for writing throughout the walk
    // over its tiles.
    KLDocumentLayerLockerForWrite locker(d->document, index);
    Image* image = d->document->GetLayerImage(index);
    if (!image)
        return;
    VNTileTransformStepper stepper(image, image->GetRect(), transform);
    const int steps = stepper.GetTileCount();
    // There is no cancel test between tiles, so a cancel does not leave a layer with some tiles in
    // the old profile and some in the new.
    for (int k = 0; k < steps; ++k)
    {
        stepper.Step();
        progress->SetValue(k * 100 / steps);
    }
}

void VNInternalReadProcessor::ConvertTextLayer(uint index, const VNCMSProfile& source, const VNCMSProfile& target)
{
    const VNCMSTransform transform(source, target);
    QRgb colour = d->document->GetLayerBrush(index).color().rgba();
    // The text colour goes through the transform as a single pixel, which keeps it in step with
    // raster layers converted between the same profiles.
    transform(*reinterpret_cast<KLRGBA32i*>(&colour));
    d->document->SetLayerBrush(index, QBrush(QColor(colour)));
    // The layer's picture still shows the old colour, so it is drawn again from the new brush.
    VNInternalRead::DrawText(d->document, index);
}
