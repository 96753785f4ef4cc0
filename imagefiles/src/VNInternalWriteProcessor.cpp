/*
 * Writes a whole document or a single picture as a native file: signature, header, the optional
 * blocks, then the records. Both public writes run inside Guarded, which turns exceptions into the
 * error code and drops leftover encodings and progress. WriteFile opens the target, passes it to a
 * body that writes the content, and commits only when the body succeeded and nobody cancelled. The
 * outcome is left in the error and written fields for the caller to read afterwards. The cancel
 * flag sits behind a lock because the encoding jobs poll it while the write runs.
 */
#include "VNInternalWriteProcessor.h"

#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLStyle.h"
#include "KLStyleProxy.h"
#include "KLThumbnailFrame.h"
#include "KLTransformImage.h"
#include "VNImageFilesSafeFile.h"
#include "VNInternalFormat.h"
#include "VNInternalIOWriter.h"
#include "VNInternalWriteProcessorPrivate.h"
#include "VNProgressProxy.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtGui/QTransform>

#include <QtEndian>

namespace
{
// Every failure in this file is stored as this one code; the log tells the causes apart.
constexpr int InternalWriteError = 2;
// WriteImage puts this in the header for any picture, while a document supplies its own DPI.
constexpr quint32 InternalFlatResolution = 72;
constexpr int InternalThumbnailSide = 256;

// The header's thumbnail: the document as it is saved, composed here from
// its layers (and its style when that is on), since the composite that the
// blending thread keeps may not show the last edits yet. It is drawn as the
// document draws its own thumbnails: fitted into 256 x 256, aspect kept,
// nearest sampling; none for an empty canvas or one too narrow for a row of
// pixels.
QImage InternalWriteThumbnail(KLDocumentInterface* document)
{
    QImage picture;
    double scale = 0.0;
    if (!KLThumbnailFrame(document->GetSize(), QSize(InternalThumbnailSide, InternalThumbnailSide), true, picture,
                          scale) ||
        picture.isNull())
        return QImage();
    TransformImage(document->ComposeImage(), QTransform::fromScale(scale, scale), picture, QRect(0, 0, -1, -1));
    return picture;
}
} // namespace

const char* const VNInternalWriteProcessorPrivate::LogSource = "src\\VNInternalWriteProcessor";

// Prepares a job for WriteDocument, which uses the document pointer; WriteImage needs the other
// constructor. The document is not copied and must stay alive until the write has ended.
VNInternalWriteProcessor::VNInternalWriteProcessor(VNInternalIOWriter* writer, KLDocumentInterface* document,
                                                   const QString& fileName)
    : d(new VNInternalWriteProcessorPrivate)
{
    d->q = this;
    d->writer = writer;
    d->document = document;
    d->fileName = fileName;
}

// Prepares a job for WriteImage. Only the pointer is kept, so the picture must outlive the write.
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
    // The encodings still running ask this job whether it was cancelled.
    d->pictures.clear();
    // The progress proxy points at the lock and flag inside d, so it goes before d does.
    EndProgress();
    delete d;
}

// Only raises the flag. The work stops where it next looks: in an encoding, between the record
// steps, or around the commit. Nothing here lowers it again, so a cancelled job stays cancelled.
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

// True only after a commit reported the file as written; a cancelled or failed run leaves it
// false.
bool VNInternalWriteProcessor::HasWrittenFile() const
{
    return d->written;
}

int VNInternalWriteProcessor::GetError() const
{
    return d->error;
}

// Replaces any earlier proxy, so there is one at a time. The connections are queued, so the
// writer's signals are emitted from the event loop of the writer's thread and not in the middle of
// the write. Without a writer the proxy still works but nobody listens.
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
    // The null lets this be called repeatedly and tells FinishEncoding that there is no progress
    // to report.
    d->progress = nullptr;
}

// Joins the elements as a two-byte tag followed by the raw value, adding no count or length of its
// own. After a write error the bytes gathered so far are returned.
QByteArray VNInternalWriteProcessor::MakeExifData(const QList<VNEXIFElement>& exif) const
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    for (const VNEXIFElement& element : exif)
    {
        uchar tag[2];
        // The tag is stored low byte first and written raw, since QDataStream's own integer output
        // is big-endian by default: 0x0112 becomes 12 01.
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
        d->WriteFile([this](QIODevice* file) {
            // The pool encodes the pictures while the header's thumbnail is
            // made and the records are written.
            d->StartPictures();
            if (!d->WriteHeader(file))
                return false;
            // Has to precede the steps, because TakePicture uses the progress object without a
            // null test.
            BeginProgress();
            using Step = bool (VNInternalWriteProcessor::*)(QIODevice*);
            // The order of this list is the order of the records in the file.
            for (Step step : {&VNInternalWriteProcessor::WriteLayers, &VNInternalWriteProcessor::WriteSelection,
                              &VNInternalWriteProcessor::WriteChannels, &VNInternalWriteProcessor::WritePaths,
                              &VNInternalWriteProcessor::WriteSamples})
            {
                // After a cancel the remaining steps are skipped and the body still returns true;
                // WriteFile then sees the flag and leaves without a commit or an error.
                if (IsCancelled())
                    continue;
                if (!(this->*step)(file))
                    return false;
            }
            EndProgress();
            return true;
        });
    });
}

// Encodes the picture and thumbnail before the target is opened, because their sizes go into
// headers written ahead of the data. A failed or cancelled encoding therefore returns without
// opening it.
void VNInternalWriteProcessor::WriteImage()
{
    d->Guarded([this] {
        const Image& image = *d->image;
        const QByteArray icc = image.GetProfile().ToByteArray();
        const QByteArray exif = MakeExifData(image.GetExif());
        BeginProgress();
        d->progress->SetStage(QCoreApplication::translate("VNInternalWriteProcessor", "Writing an image:"), -1);
        d->progress->SetRange(0, 100);
        d->progress->SetValue(0);
        QByteArray data, thumbnail;
        // An empty picture skips the encoding and still gets a file, with a layer whose raster
        // data size is 0.
        if (!image.IsEmpty() && !d->EncodePixels(image, data, &thumbnail))
        {
            if (!IsCancelled())
                d->error = InternalWriteError;
            return;
        }
        d->WriteFile([&](QIODevice* file) {
            if (!d->WriteFileStart(file, quint32(image.GetWidth()), quint32(image.GetHeight()),
                                   InternalFlatResolution, thumbnail, icc, exif, QByteArray()))
                return false;
            const quint64 dataSize = quint64(data.size());
            VNInternalRasterHeader raster;
            raster.SetDataSize(dataSize);
            // The checksum must follow the last setter, here and for the layer below, or it would
            // not cover the final values.
            raster.UpdateCRC();
            VNInternalLayerHeader layer;
            layer.SetKind(quint16(VNInternalLayerKind::Raster));
            layer.SetName(QStringLiteral("Background layer"));
            layer.SetOpacity(1.0);
            layer.SetVisible(1);
            layer.SetContentRecordSize(raster.GetSize());
            // The payload counts the raster header as well as the PNG: with a header of R bytes
            // and 5000 bytes of data, the content record is R and the payload R + 5000.
            layer.SetPayloadSize(raster.GetSize() + dataSize);
            layer.UpdateCRC();
            // The block type comes first, then the layer header, the raster header and the PNG
            // bytes, matching the sizes set above.
            if (!d->WriteU16(file, quint16(VNInternalBlockType::Layer), "Write data id error."))
                return false;
            if (!layer.Write(file))
            {
                KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QStringLiteral("Write layer header error."));
                return false;
            }
            if (!raster.Write(file))
            {
                KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QStringLiteral("Write raster header error."));
                return false;
            }
            if (dataSize != 0 && !d->CopyData(data, file, false))
            {
                KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QStringLiteral("Could not write raster data."));
                return false;
            }
            EndProgress();
            return true;
        });
    });
}

// Runs the body on an open target and decides its fate. Each early return leaves the target
// uncommitted and written false.
void VNInternalWriteProcessorPrivate::WriteFile(const std::function<bool(QIODevice*)>& body)
{
    VNImageFilesSafeFile target(fileName, LogSource);
    QFile file;
    // Unbuffered, so QFile keeps no bytes of its own in front of the target's stream.
    if (!target.Open() || !file.open(target.Stream(), QIODevice::WriteOnly | QIODevice::Unbuffered))
    {
        error = InternalWriteError;
        return;
    }
    // The stream's own error state catches a short write that the records
    // did not see; the commit checks it.
    const bool recordsWritten = body(&file);
    // QFile was given an already open stream and by default does not close it, so the commit can
    // still use it.
    file.close();
    // The error field is tested as well, since a step may record an error and yet return true. A
    // failure that follows a cancel is not turned into a write error.
    if (!recordsWritten || error != 0)
    {
        if (!q->IsCancelled())
            error = InternalWriteError;
        return;
    }
    if (q->IsCancelled())
        return;
    // The callback lets a cancel still take effect during the commit.
    const VNImageFilesSafeFile::Result result = target.Commit([this] { return q->IsCancelled(); });
    if (result == VNImageFilesSafeFile::Result::Failed)
        error = InternalWriteError;
    written = result == VNImageFilesSafeFile::Result::Written;
}

// Keeps exceptions from leaving the job. Both handlers log and set the error code, and the cleanup
// below runs on success and failure alike.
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
    // A failed run leaves encodings that no step took; they stop here.
    pictures.clear();
    q->EndProgress();
}

// A null message means that the caller does the logging.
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
    // Low byte first whatever the machine: 258 is written as 02 01.
    qToLittleEndian(value, bytes);
    return WriteBytes(target, QByteArray(reinterpret_cast<const char*>(bytes), 2), message);
}

// Writes everything ahead of the records. Offsets count from the end of the header: with a
// thumbnail of 1000 bytes, ICC 500, EXIF 200 and style 50, they are 0, 1000, 1500 and 1700, and
// the records start at 1750.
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
    // No IPTC block is written, so its offset coincides with that of the style.
    header.SetIPTCOffset(t + i + e);
    header.SetStyleSize(s);
    header.SetStyleOffset(t + i + e);
    header.SetRecordsOffset(t + i + e + s);
    header.SetWidth(width);
    header.SetHeight(height);
    header.SetResolution(resolution);
    header.UpdateCRC();
    uchar sizes[16];
    // Sixteen bytes stand between signature and header: the header's size as eight little-endian
    // bytes, then eight zero bytes.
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
    // This order must match the offsets computed above. Empty blocks are skipped, which agrees
    // with their size of 0 in the sums.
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
    // Without a style proxy the block is empty and the header gets a style size of 0.
    if (!proxy)
        return QByteArray();
    KLStyle style(proxy->GetStyleName(), proxy->GetStyleUID(), nullptr, nullptr);
    proxy->SaveToStyle(style);
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    // The fixed stream version keeps the encoding of the Qt types the same under a later Qt.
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
    if (!EncodeThumbnail(InternalWriteThumbnail(document), thumbnail))
        return false;
    // Negative values are raised to 0 before the cast, as -1 would otherwise become 4294967295.
    return WriteFileStart(target, quint32(qMax(0, document->GetWidth())), quint32(qMax(0, document->GetHeight())),
                          quint32(qMax(0, document->GetDPI())), thumbnail, icc, exif, MakeStyleData());
}
