/*
 * Loads a native layered file into a document, or refuses it with a status code. Read drives the
 * work: it opens the file, checks its header, makes the document if none was given, walks the
 * blocks to the end of the file and then fetches the ICC, EXIF and style parts by their own
 * offsets. Those offsets count from an origin, the position right behind the header. The functions
 * in VNInternalRead do the offset arithmetic and the hand-over between threads; the private object
 * holds the status, warning, document and progress proxy that the steps share. The first failure's
 * code stays in the status.
 */
#include "VNInternalReadProcessor.h"

#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLStyle.h"
#include "KLStyleProxy.h"
#include "VNImageFilesReadFile.h"
#include "VNImageFilesReadProcessor.h"
#include "VNImageFilesReader.h"
#include "VNInternalFormat.h"
#include "VNInternalIOReader.h"
#include "VNInternalReadProcessorPrivate.h"
#include "VNInternalReadRanges.h"
#include "VNProgressProxy.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include <QtEndian>

#include <limits>
#include <memory>

namespace
{
// OpenFile and ReadFileStart return these codes and Fail stores them as the status. 0 stands for
// success in all three places, so no code may be 0.
constexpr int InternalReadNotFound = 2;
constexpr int InternalReadNotAccessible = 4;
constexpr int InternalReadDamaged = 16;
constexpr int InternalReadNotNative = 32;
constexpr int InternalReadRefused = 256;

bool InternalReadU64(QIODevice* device, quint64& value)
{
    // The bytes go into a buffer first, so a short read leaves value untouched. The number is
    // stored little-endian whatever the host's byte order is.
    uchar bytes[8];
    if (device->read(reinterpret_cast<char*>(bytes), 8) != 8)
        return false;
    value = qFromLittleEndian<quint64>(bytes);
    return true;
}

// A QString of a Qt data stream, its length checked against the bytes that
// remain, so that no length field sizes an allocation.
bool InternalReadStyleString(QDataStream& stream, QString& text)
{
    quint32 bytes = 0;
    stream >> bytes;
    if (stream.status() != QDataStream::Ok)
        return false;
    // This length is Qt's mark for a null string: no characters follow it, so the four bytes
    // already read are the whole field.
    if (bytes == 0xFFFFFFFFu)
    {
        text = QString();
        return true;
    }
    // The length counts bytes of UTF-16, two to a unit, so an odd one is damage. With 10 bytes
    // left, a length of 10 passes while 7 and 12 fail. The status is set by hand because the
    // stream itself has not failed yet.
    if (bytes % 2 != 0 || bytes > VNInternalRead::BytesLeft(stream.device()))
    {
        stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    // Steps back over the length, since Qt's own operator reads it again together with the
    // characters.
    stream.device()->seek(stream.device()->pos() - 4);
    stream >> text;
    return stream.status() == QDataStream::Ok;
}
} // namespace

const char* const VNInternalReadProcessorPrivate::LogSource = "src\\VNInternalReadProcessor";

namespace VNInternalRead
{
// Device positions are signed, so the sum may not pass the largest qint64. Testing base first
// keeps the subtraction from wrapping: with base 10 below the largest value, offset 10 passes and
// 11 fails. On failure sum is left as it was.
bool AddOffset(quint64 base, quint64 offset, quint64& sum)
{
    const quint64 largest = quint64(std::numeric_limits<qint64>::max());
    if (base > largest || offset > largest - base)
        return false;
    sum = base + offset;
    return true;
}

// Guards only against overflow. A QFile accepts a seek past its end, so callers compare with the
// file size themselves, through IsWithin or BytesLeft.
bool SeekTo(QIODevice* device, quint64 base, quint64 offset)
{
    quint64 position = 0;
    return AddOffset(base, offset, position) && device->seek(qint64(position));
}

// The end of the device counts as within: in a file of 100 bytes, position 100 passes and 101
// fails. The last block ends exactly there.
bool IsWithin(const QIODevice* device, quint64 base, quint64 offset)
{
    quint64 position = 0;
    return AddOffset(base, offset, position) && position <= quint64(qMax(qint64(0), device->size()));
}

int OpenFile(QFile& file)
{
    QString reason;
    switch (VNImageFilesReadFile::Open(file, reason))
    {
    case VNImageFilesReadFile::Opened::Open:
        return 0;
    case VNImageFilesReadFile::Opened::Missing:
        return InternalReadNotFound;
    default:
        KL_LOG_ERROR(VNInternalReadProcessorPrivate::LogSource,
                     QStringLiteral("Cannot open \"%1\": %2").arg(file.fileName(), reason));
        return InternalReadNotAccessible;
    }
}

// Reads the signature, the header size and the gap, skips the gap and reads the header. The origin
// is wherever header.Read leaves the device, so a change to how far that call reads moves every
// offset of the file.
int ReadFileStart(QIODevice* device, VNInternalFileHeader& header, quint64& origin)
{
    const QByteArray signature = VNInternalSignature();
    const QByteArray head = device->read(signature.size());
    // A file shorter than the signature counts as damaged, whatever its bytes are; only a
    // full-length mismatch makes it a foreign file.
    if (head.size() != signature.size())
        return InternalReadDamaged;
    if (head != signature)
        return InternalReadNotNative;
    quint64 headerSize = 0, gap = 0;
    // The order of the terms is the order in the file, and the first failure ends the chain. The
    // gap counts from behind the two numbers: with 50 bytes left, 50 is accepted and 51 is not.
    if (!InternalReadU64(device, headerSize) || !InternalReadU64(device, gap) || gap > BytesLeft(device) ||
        !SeekTo(device, quint64(device->pos()), gap) || !header.Read(device, headerSize))
        return InternalReadDamaged;
    origin = quint64(device->pos());
    return 0;
}

// Returns the message to log, or null for a header that may be used. The messages are literals, so
// nobody frees them.
const char* HeaderFault(const QIODevice* device, const VNInternalFileHeader& header, quint64 origin)
{
    if (!VNInternalReadRanges::IsCanvasSize(header.GetWidth(), header.GetHeight()))
        return "Image size error.";
    if (!VNInternalReadRanges::IsResolution(header.GetResolution()))
        return "Image resolution error.";
    // A records offset past the end is a file cut short before its blocks,
    // never an empty block sequence.
    if (!IsWithin(device, origin, header.GetRecordsOffset()))
        return "Read records error.";
    // Only a flat image is stored without a style block, and its one layer
    // block cannot start at the end of the file: the file was cut right
    // before it. A document cut there cannot be told from an empty one.
    quint64 blocks = 0;
    // AddOffset is called here for its sum; IsWithin has already shown that it does not overflow.
    if (header.GetStyleSize() == 0 && AddOffset(origin, header.GetRecordsOffset(), blocks) &&
        blocks == quint64(device->size()))
        return "Read layer error.";
    return nullptr;
}

// Runs call in the owner's thread and waits for it. In that thread already, it calls directly,
// since waiting there would block the event loop that has to deliver the queued call. False means
// that the call was given up before it began and will not run later. From another thread, the
// owner's event loop must be running, or only a cancellation ends the wait.
bool InThreadOf(QObject* owner, const std::function<void()>& call, const std::function<bool()>& cancelled)
{
    if (QThread::currentThread() == owner->thread())
    {
        call();
        return true;
    }
    struct Pending
    {
        QMutex mutex;
        QWaitCondition done;
        bool finished = false;
        bool abandoned = false;
        std::function<void()> call;
    };
    // Shared, because an abandoned wait returns while the queued lambda still exists; the lambda
    // then needs the mutex and the flag after this frame is gone.
    const auto pending = std::make_shared<Pending>();
    pending->call = call;
    QMetaObject::invokeMethod(
        owner,
        [pending] {
            // The mutex stays locked while the call runs, so the waiting side cannot give up
            // halfway. That lets the call use the caller's locals by reference.
            QMutexLocker locker(&pending->mutex);
            if (pending->abandoned)
                return;
            pending->call();
            pending->finished = true;
            pending->done.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker locker(&pending->mutex);
    // Testing finished under the mutex before waiting means that an early wake-up is not lost. The
    // 20 ms limit sets how often a cancellation is looked for.
    while (!pending->finished)
    {
        if (cancelled())
        {
            pending->abandoned = true;
            return false;
        }
        pending->done.wait(&pending->mutex, 20);
    }
    return true;
}

// A position past the end gives 0 instead of wrapping to a huge unsigned number: size 100 and
// position 120 leave 0.
quint64 BytesLeft(const QIODevice* device)
{
    const qint64 left = device->size() - device->pos();
    return left > 0 ? quint64(left) : 0;
}
} // namespace VNInternalRead

VNInternalReadProcessor::VNInternalReadProcessor(const QString& fileName, VNInternalIOReader* reader)
    : d(new VNInternalReadProcessorPrivate)
{
    d->reader = reader;
    d->fileName = fileName;
}

VNInternalReadProcessor::VNInternalReadProcessor(const QString& fileName, VNInternalIOReader* reader,
                                                 KLDocumentInterface* document)
    : VNInternalReadProcessor(fileName, reader)
{
    // From here on the processor owns the document: the destructor releases it unless TakeDocument
    // has handed it out. Its old content is cleared now, before Read has looked at the file.
    if (document)
    {
        ResetDocumentContent(document);
        // The file's channels replace those of the document too.
        for (int channel = document->GetChannelsCount(); channel > 0; --channel)
            document->DeleteChannel(uint(channel - 1));
        d->document = document;
    }
    else
    {
        // Made by Read once the file's header has passed its checks: a
        // damaged or foreign file never starts a document's threads.
        d->makesDocument = true;
    }
}

// The progress proxy holds pointers to the lock and the flag inside d, so it has to go before d
// does.
VNInternalReadProcessor::~VNInternalReadProcessor()
{
    d->EndProgress();
    if (d->document && KLDocumentFactory::Instance())
        KLDocumentFactory::Instance()->Release(d->document);
    delete d;
}

// Only raises a flag under the lock. The reading side polls it between steps, and a cancellation
// by itself sets no status, so callers have to ask IsCancelled as well as GetStatus.
void VNInternalReadProcessor::Cancel()
{
    QWriteLocker locker(&d->lock);
    d->cancelled = true;
}

bool VNInternalReadProcessor::IsCancelled() const
{
    QReadLocker locker(&d->lock);
    return d->cancelled;
}

int VNInternalReadProcessor::GetStatus() const
{
    return d->status;
}

QString VNInternalReadProcessor::GetWarning() const
{
    return d->warning;
}

VNCMSProfile VNInternalReadProcessor::GetDocumentProfile() const
{
    return d->document ? d->document->GetICCProfile() : VNCMSProfile();
}

// Ownership passes to the caller. Clearing the pointer keeps the destructor from releasing the
// document, and a second call returns null.
KLDocumentInterface* VNInternalReadProcessor::TakeDocument()
{
    KLDocumentInterface* document = d->document;
    d->document = nullptr;
    return document;
}

VNInternalReadProcessor::Image VNInternalReadProcessor::GetImage() const
{
    return d->image;
}

QImage VNInternalReadProcessor::GetThumbnail() const
{
    return d->thumbnail;
}

void VNInternalReadProcessor::Recompose()
{
    if (d->document)
        d->Guarded([this] { d->document->Recompose(QRect()); });
}

// The composed picture is kept for GetImage. If composing throws, the earlier image stays and the
// status tells of the failure.
void VNInternalReadProcessor::Flatten()
{
    if (d->document)
        d->Guarded([this] { d->image = d->document->ComposeImage(); });
}

void VNInternalReadProcessor::Read()
{
    // Early returns inside the step need no cleanup of their own: Guarded ends the progress after
    // it. What has already been put into the document stays there.
    d->Guarded([this] {
        if (!d->document && !(d->makesDocument && KLDocumentFactory::Instance()))
        {
            d->Refused();
            return;
        }
        d->BeginProgress();
        QFile file(VNImageFilesReadFile::LocalName(d->fileName));
        VNInternalFileHeader header;
        quint64 origin = 0;
        if (!d->Open(file) || !d->ReadStart(file, header, origin))
            return;
        if (!VNInternalRead::SeekTo(&file, origin, header.GetRecordsOffset()))
        {
            d->Damaged("Read records error.");
            return;
        }
        if (!d->document)
        {
            // The document belongs to the thread that made the processor,
            // where the caller goes on with it, even when this read runs on
            // the pool.
            const auto make = [this] {
                d->document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
            };
            // A cancelled wait leaves the document null and ends the read here without a status.
            if (!VNInternalRead::InThreadOf(&d->home, make, [this] { return IsCancelled(); }))
                return;
            if (!d->document)
            {
                d->Refused();
                return;
            }
        }
        // The header checks have bounded these values, the resolution to 1 through 3200 for
        // example, before they are cast to int.
        d->document->SetSize(QSize(int(header.GetWidth()), int(header.GetHeight())));
        d->document->SetDPI(int(header.GetResolution()));
        bool layerRead = false;
        bool unknownBlock = false;
        uchar code[2];
        // The blocks have neither a count nor an end mark, so everything from the records offset
        // to the end of the file is taken as blocks. A read of 0 bytes ends the loop; an error
        // gives -1, which enters the branch below like half a code.
        while (const qint64 got = file.read(reinterpret_cast<char*>(code), 2))
        {
            // Half a block code: the file was cut inside it.
            if (got != 2)
            {
                d->Damaged("Read records error.");
                return;
            }
            // Leaves the loop but not the read: the ICC and EXIF parts below are still fetched,
            // and the missing layer is not reported as damage.
            if (IsCancelled())
                break;
            bool read = true;
            switch (qFromLittleEndian<quint16>(code))
            {
            case quint16(VNInternalBlockType::Layer):
                read = ReadLayerBlock(&file);
                layerRead = true;
                break;
            case quint16(VNInternalBlockType::Selection):
                read = ReadSelectionBlock(&file);
                break;
            case quint16(VNInternalBlockType::Channel):
                read = ReadChannelBlock(&file);
                break;
            case quint16(VNInternalBlockType::Path):
                read = ReadPathBlock(&file);
                break;
            case quint16(VNInternalBlockType::Samples):
                read = ReadSamplesBlock(&file);
                break;
            default:
                // Its length is unknown: the reader goes on at the next two
                // bytes, which may hold many more such codes; the first
                // tells.
                if (!unknownBlock)
                    d->Warn(QStringLiteral("A block of unknown type %1 is left out.")
                                .arg(qFromLittleEndian<quint16>(code)));
                unknownBlock = true;
                break;
            }
            if (!read)
                return;
        }
        // Each part is found by its own offset, so it does not matter where the block loop
        // stopped. A size of 0 means that the part is absent.
        QByteArray bytes;
        if (header.GetICCSize() != 0)
        {
            if (!d->ReadMetadata(&file, origin, header.GetICCOffset(), header.GetICCSize(), bytes, "Read icc error."))
                return;
            VNCMSProfile profile;
            profile.FromByteArray(bytes);
            d->document->SetICCProfile(profile);
        }
        if (header.GetEXIFSize() != 0)
        {
            if (!d->ReadMetadata(&file, origin, header.GetEXIFOffset(), header.GetEXIFSize(), bytes,
                                 "Read exif error."))
                return;
            // The stored block is not decoded: the file's own times stand in.
            QList<VNEXIFElement> exif;
            AddFileTimesToExif(exif, d->fileName);
            d->document->SetExif(exif);
        }
        if (header.GetStyleSize() != 0)
        {
            if (!d->ReadMetadata(&file, origin, header.GetStyleOffset(), header.GetStyleSize(), bytes,
                                 "Read style error."))
                return;
            // The lambda may take bytes by reference because InThreadOf returns only once the call
            // has finished or can no longer start.
            VNInternalRead::InThreadOf(
                d->document, [&] { d->ApplyStyle(bytes); }, [this] { return IsCancelled(); });
        }
        // Only a flat image is stored without a style block (a document
        // always stores its style), and a flat image has its one layer block.
        else if (!layerRead && !IsCancelled())
        {
            d->Damaged("Read layer error.");
        }
    });
}

// Fields come in a fixed order: version, name, UID, the on flag, the serialized style. An unusable
// style costs a warning, not the document.
void VNInternalReadProcessorPrivate::ApplyStyle(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    qint32 version = 0;
    stream >> version;
    // A version number that is itself cut short skips this branch and ends in the warning about a
    // short style.
    if (stream.status() == QDataStream::Ok && version != 1)
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("Incompatible style version."));
        Warn(QStringLiteral("The document style of version %1 is left out.").arg(version));
        return;
    }
    QString name, uid, serialized;
    qint8 switchedOn = 0;
    bool whole = stream.status() == QDataStream::Ok && InternalReadStyleString(stream, name) &&
                 InternalReadStyleString(stream, uid);
    if (whole)
        stream >> switchedOn;
    whole = whole && stream.status() == QDataStream::Ok && InternalReadStyleString(stream, serialized);
    if (!whole)
    {
        Warn(QStringLiteral("The document style is cut short; it is left out."));
        return;
    }
    // The document is first touched here, after all fields have been read, so a short style leaves
    // no half-applied state.
    KLStyleProxy* proxy = document->GetStyleProxy();
    if (!proxy)
    {
        Damaged("Unexpected error.");
        return;
    }
    KLStyle style(name, uid, nullptr, nullptr);
    style.Deserialize(serialized);
    proxy->LoadFromStyle(&style);
    // Set after the load, so that the name and UID from the file are the last ones written.
    proxy->SetStyleName(name);
    proxy->SetStyleUID(uid);
    document->EnableStyle(switchedOn != 0);
}

// Exceptions of a step end here as a status. Neither handler rethrows, so EndProgress is reached
// after a failure too.
void VNInternalReadProcessorPrivate::Guarded(const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(LogSource, e);
        Fail(InternalReadRefused);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(LogSource);
        Fail(InternalReadRefused);
    }
    EndProgress();
}

// The first code wins: damage (16) followed by a refusal (256) still reports 16.
void VNInternalReadProcessorPrivate::Fail(int code)
{
    if (status == 0)
        status = code;
}

// Each text is logged but only the first is kept for GetWarning. The status is not changed, so a
// read with warnings still counts as a success.
void VNInternalReadProcessorPrivate::Warn(const QString& text)
{
    KL_LOG_ERROR(LogSource, text);
    if (warning.isEmpty())
        warning = text;
}

void VNInternalReadProcessorPrivate::Refused()
{
    KL_LOG_ERROR(LogSource, QStringLiteral("Unexpected error."));
    Fail(InternalReadRefused);
}

// Returns false in every case, so that a bool step can log, set the status and leave in one
// statement.
bool VNInternalReadProcessorPrivate::Damaged(const char* message)
{
    KL_LOG_ERROR(LogSource, QString::fromLatin1(message));
    Fail(InternalReadDamaged);
    return false;
}

void VNInternalReadProcessorPrivate::BeginProgress()
{
    EndProgress();
    progress = new VNProgressProxy(&lock, &cancelled);
    if (reader)
        progress->ConnectToReader(reader);
}

// Deleting null does nothing, so this may run repeatedly, as it does from Guarded and then from
// the destructor.
void VNInternalReadProcessorPrivate::EndProgress()
{
    delete progress;
    progress = nullptr;
}

bool VNInternalReadProcessorPrivate::Open(QFile& file)
{
    const int opened = VNInternalRead::OpenFile(file);
    if (opened == 0)
        return true;
    KL_LOG_ERROR(LogSource, QStringLiteral("Open file error."));
    Fail(opened);
    return false;
}

bool VNInternalReadProcessorPrivate::ReadStart(QFile& file, VNInternalFileHeader& header, quint64& origin)
{
    const int start = VNInternalRead::ReadFileStart(&file, header, origin);
    if (start == InternalReadNotNative)
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("Not a Varnex file."));
        Fail(InternalReadNotNative);
        return false;
    }
    if (start != 0)
        return Damaged("Read header error.");
    const char* fault = VNInternalRead::HeaderFault(&file, header, origin);
    return !fault || Damaged(fault);
}

// The seek comes first because BytesLeft counts from the new position. In a file of 500 bytes with
// origin 100 and offset 300, 100 bytes are left: size 100 passes, and 101 is refused before it can
// size a buffer.
bool VNInternalReadProcessorPrivate::ReadMetadata(QIODevice* device, quint64 origin, quint64 offset, quint64 size,
                                                  QByteArray& bytes, const char* message)
{
    if (!VNInternalRead::SeekTo(device, origin, offset) || size > VNInternalRead::BytesLeft(device))
        return Damaged(message);
    bytes = device->read(qint64(size));
    if (quint64(bytes.size()) != size)
        return Damaged(message);
    return true;
}

// Goes to base plus size wherever the device stands now, so bytes of a block that were not read
// are passed over and the next block code is found.
bool VNInternalReadProcessorPrivate::SkipBlockRest(QIODevice* device, quint64 base, quint64 size, const char* message)
{
    if (!VNInternalRead::IsWithin(device, base, size) || !VNInternalRead::SeekTo(device, base, size))
        return Damaged(message);
    return true;
}
