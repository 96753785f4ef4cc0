// The native writer's encoders: pictures into PNG files of the private
// temporary folder, those files into the target, and the thumbnail.
#include "VNInternalWriteProcessor.h"

#include "KLLog.h"
#include "VNImageFilesMagick.h"
#include "VNImageFilesWriteMagick.h"
#include "VNInternalTemporaryFile.h"
#include "VNInternalWriteProcessorPrivate.h"
#include "VNProgressProxy.h"

#include <Magick++.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <vector>

namespace
{
constexpr qint64 InternalCopyChunk = 1048576;

QString InternalEncodingStage(const char* text)
{
    return QCoreApplication::translate("VNInternalWriteProcessor", text);
}
} // namespace

QString VNInternalWriteProcessor::MakeTemporaryFileName()
{
    return VNInternalTemporaryFile::Create(VNInternalWriteProcessorPrivate::LogSource);
}

void VNInternalWriteProcessorPrivate::FillMagick(Magick::Image& magick, int width, int height,
                                                 const std::function<void(int, uchar*)>& rowOf,
                                                 const std::function<void(int)>& rowDone) const
{
    magick.modifyImage();
    magick.colorSpace(Magick::sRGBColorspace);
    magick.matte(true);
    // Eight bits a sample whatever the quantum depth of the build.
    magick.depth(8);
    std::vector<uchar> row(size_t(width) * 4);
    for (int y = 0; y < height; ++y)
    {
        if (q->IsCancelled())
            break;
        rowOf(y, row.data());
        Magick::PixelPacket* pixels = magick.getPixels(0, ssize_t(y), size_t(width), 1);
        VNImageFilesWriteMagick::FillRow(row.data(), size_t(width), pixels);
        magick.syncPixels();
        if (rowDone)
            rowDone(y);
    }
}

bool VNInternalWriteProcessor::WriteTemporaryRaster(const Image& image, QString& fileName)
{
    fileName.clear();
    VNProgressProxy* progress = d->progress;
    progress->SetStage(InternalEncodingStage("Temporary data writing:"), -1);
    progress->SetRange(0, 100);
    progress->SetValue(0);
    if (image.IsEmpty())
        return false;
    VNInternalTemporaryGuard temporary;
    try
    {
        Magick::Image magick(Magick::Geometry(size_t(image.GetWidth()), size_t(image.GetHeight())), Magick::Color());
        const unsigned rowBytes = unsigned(image.GetWidth()) * 4;
        d->FillMagick(
            magick, image.GetWidth(), image.GetHeight(),
            [&](int y, uchar* row) { image.GetRow(unsigned(y), 0, row, rowBytes); },
            [&](int y) { progress->SetValue(y * 100 / image.GetHeight()); });
        magick.defineValue("png", "compression-level", QString::number(6).toStdString());
        temporary.Reset(MakeTemporaryFileName());
        if (temporary.FileName().isEmpty())
            return false;
        MagickCore::SetImageProgressMonitor(magick.image(), VNImageFilesMagick::ProgressMonitor, progress);
        progress->SetValue(0);
        try
        {
            magick.write("PNG:" + QFile::encodeName(temporary.FileName()).toStdString());
        }
        catch (const Magick::Warning& warning)
        {
            KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QString::fromUtf8(warning.what()));
        }
        VNImageFilesMagick::RemoveMonitors(magick);
    }
    catch (const Magick::Exception& e)
    {
        KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QString::fromUtf8(e.what()));
        return false;
    }
    // The caller removes the file from here on.
    fileName = temporary.Release();
    return true;
}

bool VNInternalWriteProcessor::CopyTemporaryData(const QString& fileName, QIODevice* target)
{
    return d->CopyData(fileName, target, true);
}

bool VNInternalWriteProcessorPrivate::CopyData(const QString& name, QIODevice* target, bool withStage)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("Open file error."));
        return false;
    }
    if (withStage)
    {
        progress->SetStage(InternalEncodingStage("Raster data writing:"), -1);
        progress->SetRange(0, 100);
    }
    progress->SetValue(0);
    const qint64 total = file.size();
    qint64 remaining = total;
    QByteArray buffer(int(qMin(total, InternalCopyChunk)), Qt::Uninitialized);
    while (remaining > 0)
    {
        const qint64 read = file.read(buffer.data(), qMin(remaining, InternalCopyChunk));
        if (read <= 0)
        {
            // A file that delivers less than its size is as broken as one
            // that cannot be read: the records already announced the size.
            KL_LOG_ERROR(LogSource, QStringLiteral("Unexpected read error."));
            return false;
        }
        if (target->write(buffer.constData(), read) != read)
        {
            KL_LOG_ERROR(LogSource, QStringLiteral("Write error."));
            return false;
        }
        remaining -= read;
        progress->SetValue(int((total - remaining) * 100 / total));
    }
    return true;
}

QByteArray VNInternalWriteProcessorPrivate::EncodeThumbnail(const QImage& source) const
{
    if (source.isNull() || source.width() == 0 || source.height() == 0)
        return QByteArray();
    const QImage picture = source.convertToFormat(QImage::Format_ARGB32);
    Magick::Image magick(Magick::Geometry(size_t(picture.width()), size_t(picture.height())), Magick::Color());
    FillMagick(
        magick, picture.width(), picture.height(),
        [&](int y, uchar* row) { std::memcpy(row, picture.constScanLine(y), size_t(picture.width()) * 4); }, nullptr);
    magick.defineValue("png", "compression-level", QString::number(6).toStdString());
    Magick::Blob blob;
    magick.magick("PNG");
    magick.write(&blob, "PNG");
    return QByteArray(static_cast<const char*>(blob.data()), int(blob.length()));
}
