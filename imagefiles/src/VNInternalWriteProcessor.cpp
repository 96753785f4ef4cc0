#include "VNInternalWriteProcessor.h"

#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLStyle.h"
#include "KLStyleProxy.h"
#include "VNImageFilesMagick.h"
#include "VNImageFilesSafeCommit.h"
#include "VNInternalFormat.h"
#include "VNInternalIOWriter.h"
#include "VNInternalTemporaryFile.h"
#include "VNInternalWriteProcessorPrivate.h"
#include "VNProgressProxy.h"

#include <Magick++.h>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QFileInfo>

#include <QtEndian>

namespace
{
constexpr int InternalWriteError = 2;
constexpr quint32 InternalFlatResolution = 72;
} // namespace

const char* const VNInternalWriteProcessorPrivate::LogSource = "src\\VNInternalWriteProcessor";

VNInternalWriteProcessor::VNInternalWriteProcessor(VNInternalIOWriter* writer, KLDocumentInterface* document,
                                                   const QString& fileName)
    : d(new VNInternalWriteProcessorPrivate)
{
    d->q = this;
    d->writer = writer;
    d->document = document;
    d->fileName = fileName;
}

VNInternalWriteProcessor::VNInternalWriteProcessor(VNInternalIOWriter* writer, const Image* image,
                                                   const QString& fileName)
    : d(new VNInternalWriteProcessorPrivate)
{
    d->q = this;
    d->writer = writer;
    d->image = image;
    d->fileName = fileName;
}

VNInternalWriteProcessor::~VNInternalWriteProcessor()
{
    EndProgress();
    delete d;
}

void VNInternalWriteProcessor::Cancel()
{
    QWriteLocker locker(&d->cancelLock);
    d->cancelled = true;
}

bool VNInternalWriteProcessor::IsCancelled() const
{
    QReadLocker locker(&d->cancelLock);
    return d->cancelled;
}

int VNInternalWriteProcessor::GetError() const
{
    return d->error;
}

void VNInternalWriteProcessor::BeginProgress()
{
    EndProgress();
    d->progress = new VNProgressProxy(&d->cancelLock, &d->cancelled);
    if (d->writer)
    {
        QObject::connect(d->progress, SIGNAL(RangeChanged(int, int)), d->writer,
                         SIGNAL(WriteProgressRangeChanged(int, int)), Qt::QueuedConnection);
        QObject::connect(d->progress, SIGNAL(ValueChanged(int)), d->writer, SIGNAL(WriteProgressChanged(int)),
                         Qt::QueuedConnection);
        QObject::connect(d->progress, SIGNAL(StageChanged(QString)), d->writer, SIGNAL(ProgressStageChanged(QString)),
                         Qt::QueuedConnection);
    }
}

void VNInternalWriteProcessor::EndProgress()
{
    delete d->progress;
    d->progress = nullptr;
}

QByteArray VNInternalWriteProcessor::MakeExifData(const QList<VNEXIFElement>& exif) const
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    for (const VNEXIFElement& element : exif)
    {
        uchar tag[2];
        qToLittleEndian<quint16>(VNEXIFElement::GetTag(element.GetType()), tag);
        if (stream.writeRawData(reinterpret_cast<const char*>(tag), 2) != 2)
        {
            KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QStringLiteral("Write exif tag error."));
            break;
        }
        const QByteArray value = element.ToRawDataValue();
        if (stream.writeRawData(value.constData(), value.size()) != value.size())
        {
            KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QStringLiteral("Write exif value error."));
            break;
        }
    }
    return data;
}

void VNInternalWriteProcessor::WriteDocument()
{
    d->Guarded([this] {
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        if (!d->WriteHeader(&file))
            return;
        BeginProgress();
        using Step = bool (VNInternalWriteProcessor::*)(QIODevice*);
        for (Step step : {&VNInternalWriteProcessor::WriteLayers, &VNInternalWriteProcessor::WriteSelection,
                          &VNInternalWriteProcessor::WriteChannels, &VNInternalWriteProcessor::WritePaths,
                          &VNInternalWriteProcessor::WriteSamples})
        {
            if (IsCancelled())
                continue;
            if (!(this->*step)(&file))
            {
                d->error = InternalWriteError;
                break;
            }
        }
        EndProgress();
        file.close();
        d->Commit(file.data());
    });
}

void VNInternalWriteProcessor::WriteImage()
{
    d->Guarded([this] {
        const Image& image = *d->image;
        const QByteArray icc = image.GetProfile().ToByteArray();
        const QByteArray exif = MakeExifData(image.GetExif());
        VNInternalTemporaryGuard temporary;
        BeginProgress();
        d->progress->SetStage(QCoreApplication::translate("VNInternalWriteProcessor", "Writing an image:"), -1);
        d->progress->SetRange(0, 100);
        d->progress->SetValue(0);
        QByteArray thumbnail;
        if (!image.IsEmpty())
        {
            temporary.Reset(MakeTemporaryFileName());
            if (temporary.FileName().isEmpty())
            {
                d->error = InternalWriteError;
                return;
            }
            try
            {
                Magick::Image magick(Magick::Geometry(size_t(image.GetWidth()), size_t(image.GetHeight())),
                                     Magick::Color());
                d->FillMagick(magick, image.GetWidth(), image.GetHeight(),
                              [&](int y, uchar* row) { image.GetRow(unsigned(y), 0, row, unsigned(image.GetWidth()) * 4); },
                              [&](int y) { d->progress->SetValue(y * 100 / image.GetHeight()); });
                magick.defineValue("png", "compression-level", QString::number(6).toStdString());
                MagickCore::SetImageProgressMonitor(magick.image(), VNImageFilesMagick::ProgressMonitor, d->progress);
                d->progress->SetValue(0);
                magick.write("PNG:" + temporary.FileName().toStdString());
                magick.sample(Magick::Geometry(256, 256));
                Magick::Blob blob;
                magick.magick("PNG");
                magick.write(&blob, "PNG");
                thumbnail = QByteArray(static_cast<const char*>(blob.data()), int(blob.length()));
                VNImageFilesMagick::RemoveMonitors(magick);
            }
            catch (const Magick::Exception& e)
            {
                KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QString::fromUtf8(e.what()));
                if (!IsCancelled())
                    d->error = InternalWriteError;
                return;
            }
        }
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        if (!d->WriteFileStart(&file, quint32(image.GetWidth()), quint32(image.GetHeight()), InternalFlatResolution,
                               thumbnail, icc, exif, QByteArray()))
            return;
        const quint64 dataSize = temporary.FileName().isEmpty() ? 0 : quint64(QFileInfo(temporary.FileName()).size());
        VNInternalRasterHeader raster;
        raster.SetDataSize(dataSize);
        raster.UpdateCRC();
        VNInternalLayerHeader layer;
        layer.SetKind(quint16(VNInternalLayerKind::Raster));
        layer.SetName(QStringLiteral("Background layer"));
        layer.SetOpacity(1.0);
        layer.SetVisible(1);
        layer.SetContentRecordSize(raster.GetSize());
        layer.SetPayloadSize(raster.GetSize() + dataSize);
        layer.UpdateCRC();
        if (!d->WriteU16(&file, quint16(VNInternalBlockType::Layer), "Write data id error."))
        {
            d->error = InternalWriteError;
            return;
        }
        if (!layer.Write(&file))
        {
            KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QStringLiteral("Write layer header error."));
            d->error = InternalWriteError;
            return;
        }
        if (!raster.Write(&file))
        {
            KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QStringLiteral("Write raster header error."));
            d->error = InternalWriteError;
            return;
        }
        if (dataSize != 0 && !d->CopyData(temporary.FileName(), &file, false))
        {
            KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QStringLiteral("Could not write raster data."));
            d->error = InternalWriteError;
            return;
        }
        temporary.Remove();
        EndProgress();
        file.close();
        d->Commit(file.data());
    });
}

void VNInternalWriteProcessorPrivate::Guarded(const std::function<void()>& run)
{
    try
    {
        run();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(LogSource, e);
        error = InternalWriteError;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(LogSource);
        error = InternalWriteError;
    }
    q->EndProgress();
}

bool VNInternalWriteProcessorPrivate::WriteBytes(QIODevice* target, const QByteArray& bytes, const char* message)
{
    if (target->write(bytes) == qint64(bytes.size()))
        return true;
    if (message)
        KL_LOG_ERROR(LogSource, QString::fromLatin1(message));
    return false;
}

bool VNInternalWriteProcessorPrivate::WriteU16(QIODevice* target, quint16 value, const char* message)
{
    uchar bytes[2];
    qToLittleEndian(value, bytes);
    return WriteBytes(target, QByteArray(reinterpret_cast<const char*>(bytes), 2), message);
}

bool VNInternalWriteProcessorPrivate::WriteFileStart(QIODevice* target, quint32 width, quint32 height,
                                                     quint32 resolution, const QByteArray& thumbnail,
                                                     const QByteArray& icc, const QByteArray& exif,
                                                     const QByteArray& style)
{
    const quint64 t = quint64(thumbnail.size()), i = quint64(icc.size()), e = quint64(exif.size()),
                  s = quint64(style.size());
    VNInternalFileHeader header;
    header.SetThumbnailSize(t);
    header.SetThumbnailOffset(0);
    header.SetICCSize(i);
    header.SetICCOffset(t);
    header.SetEXIFSize(e);
    header.SetEXIFOffset(t + i);
    header.SetIPTCOffset(t + i + e);
    header.SetStyleSize(s);
    header.SetStyleOffset(t + i + e);
    header.SetRecordsOffset(t + i + e + s);
    header.SetWidth(width);
    header.SetHeight(height);
    header.SetResolution(resolution);
    header.UpdateCRC();
    uchar sizes[16];
    qToLittleEndian<quint64>(header.GetSize(), sizes);
    qToLittleEndian<quint64>(0, sizes + 8);
    // A failed header write is logged by the record too.
    const bool written = WriteBytes(target, VNInternalSignature(), nullptr) &&
                         WriteBytes(target, QByteArray(reinterpret_cast<const char*>(sizes), 16), nullptr) &&
                         header.Write(target);
    if (!written)
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("Write header error."));
        error = InternalWriteError;
        return false;
    }
    const std::pair<const QByteArray*, const char*> blocks[] = {{&thumbnail, "Write thumbnail error."},
                                                                {&icc, "Write icc error."},
                                                                {&exif, "Write exif error."},
                                                                {&style, "Write style error."}};
    for (const auto& block : blocks)
        if (!block.first->isEmpty() && !WriteBytes(target, *block.first, block.second))
        {
            error = InternalWriteError;
            return false;
        }
    return true;
}

QByteArray VNInternalWriteProcessorPrivate::MakeStyleData() const
{
    KLStyleProxy* proxy = document->GetStyleProxy();
    if (!proxy)
        return QByteArray();
    KLStyle style(proxy->GetStyleName(), proxy->GetStyleUID(), nullptr, nullptr);
    proxy->SaveToStyle(style);
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << qint32(1) << style.GetName() << style.GetUID() << qint8(document->GetStyleState() ? 1 : 0)
           << style.Serialize();
    return data;
}

bool VNInternalWriteProcessorPrivate::WriteHeader(QIODevice* target)
{
    const QByteArray icc = document->GetICCProfile().ToByteArray();
    const QByteArray exif = q->MakeExifData(document->GetExif());
    QByteArray thumbnail;
    try
    {
        const QSize size(256, 256);
        const QImage picture = document->GetStyleState() ? document->MakeDocumentThumbnail(size, true)
                                                         : document->MakeLayerThumbnail(uint(0), size, true);
        thumbnail = EncodeThumbnail(picture);
    }
    catch (const Magick::Exception& e)
    {
        KL_LOG_ERROR(LogSource, QString::fromUtf8(e.what()));
        if (!q->IsCancelled())
            error = InternalWriteError;
        return false;
    }
    return WriteFileStart(target, quint32(qMax(0, document->GetWidth())), quint32(qMax(0, document->GetHeight())),
                          quint32(qMax(0, document->GetDPI())), thumbnail, icc, exif, MakeStyleData());
}

void VNInternalWriteProcessorPrivate::Commit(const QByteArray& file)
{
    if (error != 0 || q->IsCancelled())
        return;
    const VNImageFilesSafeCommit::Result result = VNImageFilesSafeCommit::Commit(
        fileName, file.constData(), size_t(file.size()), [this] { return q->IsCancelled(); }, LogSource);
    if (result == VNImageFilesSafeCommit::Result::Failed)
        error = InternalWriteError;
}
