/*
 * Reads raw files into images, thumbnails and documents by driving a raw processor. Each read
 * registers its processor as the running job, which lets Cancel() reach it, runs it with or
 * without a prompt, then collects the result and unregisters it. The job pointer, last error,
 * settings and profile are shared between threads under one lock. Processing failures are reported
 * through the last error, so callers check GetLastError() after a read.
 */
#include "VNImageFilesRAWReader.h"

#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "VNCMSProfile.h"
#include "VNImageFilesRAWReadProcessor.h"
#include "VNImageFilesRAWReadPrompt.h"
#include "VNImageFilesRAWReaderHook.h"
#include "VNImageFilesReadProcessor.h"
#include "VNImageFilesReader.h"
#include "VNPromptedRun.h"
#include "VNRAWConverterDialog.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

namespace
{
// These must agree with the processor's own codes, because its status is passed on unchanged as
// the last error.
constexpr int RawReaderCancelled = 1;
constexpr int RawReaderNoMemory = 64;
constexpr int RawReaderUnexpected = 256;
// The largest side a document takes.
constexpr int RawReaderLargestSide = 30000;
// Mode bits: open and unpack, develop, at half size.
constexpr int RawReaderFullMode = 3;
// The full mode with the half-size bit added: 3 + 4 = 7.
constexpr int RawReaderPreviewMode = 7;
const char* const RawReaderLogSource = "src\\VNImageFilesRAWReader";
} // namespace

// There is room for one running job, so reads through the same reader must not overlap.
class VNImageFilesRAWReaderPrivate
{
public:
    // Guards the running job, the last error, the settings and the profile.
    QReadWriteLock lock;
    // Not owned: the reading method holds the processor and must clear this pointer before letting
    // it go.
    VNRAWProcessor* runningJob = nullptr;
    int lastError = 0;
    QByteArray settings;
    VNCMSProfile profile;
};

VNImageFilesRAWReader::VNImageFilesRAWReader(QObject* parent)
    : VNImageFileReader(parent)
    , d(new VNImageFilesRAWReaderPrivate)
{
}

VNImageFilesRAWReader::~VNImageFilesRAWReader()
{
    delete d;
}

QString VNImageFilesRAWReader::GetUID()
{
    return QStringLiteral("{00000000-0000-0000-0000-000000000002}");
}

QString VNImageFilesRAWReader::GetName()
{
    return tr("General RAW reader");
}

QStringList VNImageFilesRAWReader::GetExtensions()
{
    return QStringLiteral("3fr ari arw bay crw cr2 cap dcs dcr dng drf eip erf fff iiq k25 kdc mdc mef mos mrw nef "
                          "nrw obm orf pef ptx pxn r3d raf raw rwl rw2 rwz sr2 srf srw x3f")
        .split(QLatin1Char(' '));
}

// Accepts every name; an unsuitable file shows up later, when opening it fails.
bool VNImageFilesRAWReader::CanRead(const QString&)
{
    return true;
}

void VNImageFilesRAWReader::Cancel()
{
    // Holding the lock keeps the job alive during the call, since a read has to take the write
    // lock to unregister its processor before destroying it.
    QReadLocker locker(&d->lock);
    if (d->runningJob)
        d->runningJob->Cancel();
}

QSize VNImageFilesRAWReader::GetImageSize(const QString& fileName)
{
    return ReadRawImageSize(fileName);
}

// Registers the processor before it runs, so that Cancel() works from the start. Null settings
// leave the processor's own defaults.
std::unique_ptr<VNRAWProcessor> VNImageFilesRAWReader::BeginRead(const QString& fileName,
                                                                 const QByteArray* settings)
{
    std::unique_ptr<VNRAWProcessor> processor = VNImageFilesRAWReaderHook::MakeProcessor(fileName, this);
    if (settings)
        processor->RestoreSettings(*settings);
    QWriteLocker locker(&d->lock);
    d->runningJob = processor.get();
    d->lastError = 0;
    return processor;
}

VNImageFilesRAWReader::Image VNImageFilesRAWReader::EndRead(VNRAWProcessor& processor)
{
    VNCMSProfile profile;
    {
        QWriteLocker locker(&d->lock);
        // Cancellation goes first, because a stopped run may have left some other status or none.
        d->lastError = processor.IsCancelled() ? RawReaderCancelled : processor.GetStatus();
        if (d->lastError == 0)
            processor.SetExif(ReadRawExif(processor.GetFileName()));
        d->runningJob = nullptr;
        profile = d->profile;
    }
    // Applied only now because the profile goes into the finished image, which a run would
    // replace.
    processor.SetColorProfile(profile);
    return processor.GetImage();
}

void VNImageFilesRAWReader::RunProcessor(VNRAWProcessor& processor, bool showPrompt, QWidget* parent)
{
    const VNPromptedRun::Owner owner{this, false, RawReaderLogSource,
                                     QStringLiteral("Read an image error with prompt."), [this] { Cancel(); }};
    VNPromptedRun::Run(
        owner, showPrompt, [&] { return new VNImageFilesRAWReadPrompt(&processor, parent); },
        [&] { processor.Process(); });
}

// Does not go through EndRead(), as a thumbnail takes neither EXIF nor profile. The locker is
// declared after the processor and so is released before the processor is destroyed.
QImage VNImageFilesRAWReader::ReadThumbnail(const QString& fileName)
{
    const std::unique_ptr<VNRAWProcessor> processor = BeginRead(fileName, nullptr);
    processor->ReadThumbnail();
    QWriteLocker locker(&d->lock);
    d->lastError = processor->IsCancelled() ? RawReaderCancelled : processor->GetStatus();
    d->runningJob = nullptr;
    return processor->GetThumbnail();
}

// Reads with the given settings and no dialog; the settings that GetSettings() returns are not
// changed.
VNImageFilesRAWReader::Image VNImageFilesRAWReader::Read(const QString& fileName, const QByteArray& settings,
                                                         bool showPrompt, QWidget* parent)
{
    const std::unique_ptr<VNRAWProcessor> processor = BeginRead(fileName, &settings);
    processor->SetMode(RawReaderFullMode);
    RunProcessor(*processor, showPrompt, parent);
    return EndRead(*processor);
}

// Without a prompt this is one full development. With one, a half-size development feeds the
// dialog, and accepting it starts the final run. Settings pass from dialog to final run inside the
// same processor.
VNImageFilesRAWReader::Image VNImageFilesRAWReader::Read(const QString& fileName, bool showPrompt, QWidget* parent)
{
    const std::unique_ptr<VNRAWProcessor> processor = BeginRead(fileName, nullptr);
    if (!showPrompt || !VNPromptedRun::CanPrompt(this))
    {
        processor->SetMode(RawReaderFullMode);
        RunProcessor(*processor, showPrompt, parent);
    }
    else
    {
        // A development at half size for the dialog, then the final one at
        // full size from a fresh reading with the dialog's settings.
        processor->SetMode(RawReaderPreviewMode);
        RunProcessor(*processor, true, parent);
        if (processor->GetStatus() == 0)
        {
            VNRAWConverterDialog dialog(*processor, parent);
            const int result = dialog.Exec();
            if (result == 0)
            {
                int status;
                {
                    // The inner scope releases the write lock before Cancel() takes the same lock
                    // for reading; holding it across that call would deadlock.
                    QWriteLocker locker(&d->lock);
                    status = processor->GetStatus();
                }
                // Dismissing the dialog counts as cancelling, so EndRead() records 1. After a
                // memory shortage the flag is left down, so that 64 gets through instead.
                if (status != RawReaderNoMemory)
                    Cancel();
            }
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The dialog works on the same processor, so its work has to end before the processor
            // is reset and used again.
            dialog.WaitForFinished();
            QApplication::restoreOverrideCursor();
            if (result == 1)
            {
                processor->SetMode(RawReaderFullMode);
                // Both calls are needed: Reset() drops the old status and cancel flag, and Clear()
                // recycles the decoder so that the file is read afresh. Neither touches the
                // settings chosen in the dialog.
                processor->Reset();
                processor->Clear();
                RunProcessor(*processor, true, parent);
            }
        }
    }
    Image image = EndRead(*processor);
    // Saved whatever the outcome, so a cancelled or failed read updates them too.
    const QByteArray settings = processor->SaveSettings();
    QWriteLocker locker(&d->lock);
    d->settings = settings;
    return image;
}

bool VNImageFilesRAWReader::PlacePicture(KLDocumentInterface* document, const Image& picture, bool resetFirst)
{
    // Checked before the document is touched, so an oversized picture leaves it as it was: a side
    // of 30000 passes, 30001 does not.
    if (picture.GetWidth() > RawReaderLargestSide || picture.GetHeight() > RawReaderLargestSide)
    {
        KL_LOG_ERROR(RawReaderLogSource, QStringLiteral("The picture is too large for a document."));
        // The read itself has recorded success by now, so the failure has to be stored separately.
        SetLastError(RawReaderUnexpected);
        return false;
    }
    if (resetFirst)
        ResetDocumentContent(document);
    document->SetSize(picture.GetSize());
    if (!document->AddBackgroundLayer(picture))
    {
        KL_LOG_ERROR(RawReaderLogSource, QStringLiteral("The document refused the picture."));
        SetLastError(RawReaderUnexpected);
        return false;
    }
    return true;
}

// Returns a new document that the caller takes over, or null. The file times are added to the EXIF
// before the picture goes into the document.
KLDocumentInterface* VNImageFilesRAWReader::ReadDocument(const QString& fileName, bool showPrompt, QWidget* parent)
{
    Image picture = Read(fileName, showPrompt, parent);
    if (GetLastError() != 0)
        return nullptr;
    KLDocumentFactory* factory = KLDocumentFactory::Instance();
    KLDocumentInterface* document = factory ? factory->Create(KLDocumentInterface::FormatRGBA32i) : nullptr;
    if (!document)
        return nullptr;
    QList<VNEXIFElement> exif = picture.GetExif();
    AddFileTimesToExif(exif, fileName);
    picture.SetExif(exif);
    if (!PlacePicture(document, picture, false))
    {
        // The caller gets no pointer on this path, so the document goes back to the factory that
        // made it.
        factory->Release(document);
        return nullptr;
    }
    return document;
}

void VNImageFilesRAWReader::ReadIntoDocument(const QString& fileName, const QByteArray& settings,
                                             KLDocumentInterface* document, bool showPrompt, QWidget* parent)
{
    if (!document)
        return;
    const Image picture = Read(fileName, settings, showPrompt, parent);
    // The document's old content is dropped only once the read has succeeded.
    if (GetLastError() == 0)
        PlacePicture(document, picture, true);
}

// The settings of the last read made without given settings; empty before the first one.
QByteArray VNImageFilesRAWReader::GetSettings()
{
    QReadLocker locker(&d->lock);
    return d->settings;
}

int VNImageFilesRAWReader::GetLastError()
{
    QReadLocker locker(&d->lock);
    return d->lastError;
}

// Used when a read ends, so a change made during a read still applies to it.
void VNImageFilesRAWReader::SetColorProfile(const VNCMSProfile& profile)
{
    QWriteLocker locker(&d->lock);
    d->profile = profile;
}

void VNImageFilesRAWReader::SetLastError(int status)
{
    QWriteLocker locker(&d->lock);
    d->lastError = status;
}
