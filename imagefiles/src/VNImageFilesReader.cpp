/*
 * Reads an image file into a size, a thumbnail, a picture or a document, leaving the decoding to a
 * processor that lives on the stack for one call. Size and thumbnail go through RunProbe; the rest
 * goes through Read, which decodes, settles and applies a colour profile, then hands back the
 * picture. The outcome and the running job are kept in shared private state behind a read-write
 * lock, so that Cancel can come from another thread. A new read or probe overwrites the status and
 * texts, so they must be fetched before the next call.
 */
#include "VNImageFilesReader.h"

#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLMessageBox.h"
#include "VNImageFilesConvertPrompt.h"
#include "VNImageFilesReadProcessor.h"
#include "VNImageFilesReadPrompt.h"
#include "VNImageFilesReaderPrivate.h"
#include "VNPromptedRun.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtGui/QImage>

namespace
{
// Zero stands for success. Cancelled is set here in place of the processor's own status, and 256
// when a document refuses the picture; other values come from the processor.
constexpr int ReaderStatusCancelled = 1;
constexpr int ReaderStatusError = 256;
const char* const ReaderLogSource = "src\\VNImageFilesReader";
} // namespace

VNImageFilesReader::VNImageFilesReader(QObject* parent)
    : VNImageFileReader(parent)
    , d(new VNImageFilesReaderPrivate)
{
}

VNImageFilesReader::~VNImageFilesReader()
{
    delete d;
}

QString VNImageFilesReader::GetUID()
{
    return QStringLiteral("{00000000-0000-0000-0000-000000000001}");
}

QString VNImageFilesReader::GetName()
{
    return tr("General reader");
}

QStringList VNImageFilesReader::GetExtensions()
{
    return {QStringLiteral("bmp"), QStringLiteral("pbm"), QStringLiteral("pgm"), QStringLiteral("ppm"),
            QStringLiteral("xbm"), QStringLiteral("xpm"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("jpe"), QStringLiteral("png"), QStringLiteral("tiff"), QStringLiteral("tif"),
            QStringLiteral("psd")};
}

bool VNImageFilesReader::CanRead(const QString&)
{
    return true;
}

void VNImageFilesReader::Cancel()
{
    // The read lock is held during the call because the job is a local of the reading method,
    // which must take the write lock to clear the pointer before that local goes away. With no job
    // running nothing happens.
    QReadLocker locker(&d->lock);
    if (d->runningJob)
        d->runningJob->Cancel();
}

QSize VNImageFilesReader::GetImageSize(const QString& fileName)
{
    VNImageFilesReadProcessor processor(fileName, this);
    // The size is returned whatever the outcome; GetLastError tells whether to rely on it.
    RunProbe(processor, [&processor] { processor.DecodeSize(); });
    return processor.GetSize();
}

QImage VNImageFilesReader::ReadThumbnail(const QString& fileName)
{
    VNImageFilesReadProcessor processor(fileName, this);
    RunProbe(processor, [&processor] { processor.DecodeThumbnail(); });
    return processor.GetThumbnail();
}

void VNImageFilesReader::RunProbe(VNImageFilesReadProcessor& processor, const std::function<void()>& job)
{
    {
        // The lock is given up before the job starts; held across it, Cancel would wait until
        // there was nothing left to cancel.
        QWriteLocker locker(&d->lock);
        d->runningJob = &processor;
        d->lastError = 0;
        d->readWarning.clear();
        d->readFailure.clear();
    }
    job();
    // The preview tells the damage that the full read tells, and the size
    // what the checks of the file's structure tell, without asking.
    QWriteLocker locker(&d->lock);
    // A cancel wins over whatever status the decode left. Damage is kept only at status 0, while
    // the failure text is taken in either case.
    d->lastError = processor.IsCancelled() ? ReaderStatusCancelled : processor.GetStatus();
    if (d->lastError == 0)
        d->readWarning = processor.GetDamage();
    d->readFailure = processor.GetFailure();
    d->runningJob = nullptr;
}

VNImageFilesReader::Image VNImageFilesReader::Read(const QString& fileName, const QByteArray& settings,
                                                   bool showPrompt, QWidget* parent)
{
    VNImageFilesReadProcessor processor(fileName, this);
    QPointer<QObject> rule;
    {
        QWriteLocker locker(&d->lock);
        d->runningJob = &processor;
        d->lastError = 0;
        d->readWarning.clear();
        d->readFailure.clear();
        // Copied under the lock, so a rule set during the read first counts for the next one; the
        // QPointer turns null if the object is deleted meanwhile.
        rule = d->leastReadSizeRule;
    }
    // The rule is asked on this thread, within the decode.
    const auto leastFor = [&rule](const QSize& fileSize) {
        // Stays the invalid default QSize when there is no rule or it has no matching invokable
        // method.
        QSize least;
        if (rule)
            QMetaObject::invokeMethod(rule, "LeastReadSize", Qt::DirectConnection, Q_RETURN_ARG(QSize, least),
                                      Q_ARG(QSize, fileSize));
        return least;
    };
    const VNPromptedRun::Owner owner{this, false, ReaderLogSource, QStringLiteral("Read an image error with prompt."),
                                     [this] { Cancel(); }};
    VNPromptedRun::Run(
        owner, showPrompt, [&] { return new VNImageFilesReadPrompt(&processor, parent); },
        [&] { processor.Decode(leastFor); });
    int status = processor.IsCancelled() ? ReaderStatusCancelled : processor.GetStatus();
    SetLastError(status);

    // Questions are asked only where a prompt may be shown.
    const bool ask = showPrompt && VNPromptedRun::CanPrompt(this);
    if (status == 0)
    {
        VNCMSProfile target;
        bool convert = true;
        // A choice turned down ends the read as cancelled: status becomes 1, the conversion is
        // skipped and an empty Image is returned, although the decode succeeded.
        const bool chosen =
            ChooseTargetProfile(processor.GetEmbeddedProfile(), target, convert, fileName, parent, ask);
        if (chosen)
            VNPromptedRun::Run(
                owner, ask, [&] { return new VNImageFilesConvertPrompt(&processor, target, convert, parent); },
                [&] { processor.Convert(target, convert); });
        status = !chosen || processor.IsCancelled() ? ReaderStatusCancelled : processor.GetStatus();
    }
    {
        // The processor stays the running job until here, so Cancel reaches
        // a conversion that runs without a prompt too.
        QWriteLocker locker(&d->lock);
        d->lastError = status;
        d->readFailure = processor.GetFailure();
        d->runningJob = nullptr;
        // Kept even when the read failed or was cancelled; GetSettings returns them.
        d->settings = settings;
    }
    // A failed read hands back no picture, never one of the announced size
    // that was never filled.
    if (status != 0)
        return Image();
    // Reached only at status 0, so after a failed read the warning stays empty, as cleared at the
    // start.
    if (!processor.GetDamage().isEmpty())
        ReportDamage(processor.GetDamage(), fileName, parent, ask);
    // The picture carries the profile and EXIF list of its file.
    Image image = processor.GetImage();
    image.SetProfile(processor.GetImageProfile());
    image.SetExif(processor.GetImageExif());
    return image;
}

VNImageFilesReader::Image VNImageFilesReader::Read(const QString& fileName, bool showPrompt, QWidget* parent)
{
    return Read(fileName, QByteArray(), showPrompt, parent);
}

bool VNImageFilesReader::PlacePicture(KLDocumentInterface* document, const Image& picture)
{
    document->SetSize(picture.GetSize());
    // The background layer takes over the picture's profile and EXIF list.
    if (!document->AddBackgroundLayer(picture))
    {
        KL_LOG_ERROR(ReaderLogSource, QStringLiteral("The document refused the picture."));
        SetLastError(ReaderStatusError);
        return false;
    }
    return true;
}

KLDocumentInterface* VNImageFilesReader::ReadDocument(const QString& fileName, bool showPrompt, QWidget* parent)
{
    Image picture = Read(fileName, QByteArray(), showPrompt, parent);
    if (GetLastError() != 0)
        return nullptr;
    KLDocumentFactory* factory = KLDocumentFactory::Instance();
    KLDocumentInterface* document = factory ? factory->Create(KLDocumentInterface::FormatRGBA32i) : nullptr;
    if (!document)
        return nullptr;
    QList<VNEXIFElement> exif = picture.GetExif();
    AddFileTimesToExif(exif, fileName);
    // The file times went into a local list, so it must be set back before the background layer
    // takes over the picture's EXIF.
    picture.SetExif(exif);
    if (!PlacePicture(document, picture))
    {
        // The document never reaches the caller, so it goes back to the factory here; PlacePicture
        // has already set status 256.
        factory->Release(document);
        return nullptr;
    }
    return document;
}

void VNImageFilesReader::ReadIntoDocument(const QString& fileName, const QByteArray& settings,
                                          KLDocumentInterface* document, bool showPrompt, QWidget* parent)
{
    if (!document)
        return;
    const Image picture = Read(fileName, settings, showPrompt, parent);
    if (GetLastError() != 0)
        return;
    // Cleared only once the read has succeeded, so a failed or cancelled one leaves the document
    // as it was. A refusal in PlacePicture comes after this and shows only in GetLastError.
    ResetDocumentContent(document);
    PlacePicture(document, picture);
}

QByteArray VNImageFilesReader::GetSettings()
{
    QReadLocker locker(&d->lock);
    return d->settings;
}

int VNImageFilesReader::GetLastError()
{
    QReadLocker locker(&d->lock);
    return d->lastError;
}

void VNImageFilesReader::SetColorProfile(const VNCMSProfile& profile)
{
    QWriteLocker locker(&d->lock);
    d->workingProfile = profile;
}

QString VNImageFilesReader::GetReadWarning()
{
    QReadLocker locker(&d->lock);
    return d->readWarning;
}

QString VNImageFilesReader::GetReadFailure()
{
    QReadLocker locker(&d->lock);
    return d->readFailure;
}

QObject* VNImageFilesReader::GetLeastReadSizeRule()
{
    QReadLocker locker(&d->lock);
    return d->leastReadSizeRule;
}

void VNImageFilesReader::SetLeastReadSizeRule(QObject* rule)
{
    QWriteLocker locker(&d->lock);
    d->leastReadSizeRule = rule;
}

bool VNImageFilesReader::GetKeepFileProfile()
{
    QReadLocker locker(&d->lock);
    return d->keepFileProfile;
}

void VNImageFilesReader::SetKeepFileProfile(bool keep)
{
    QWriteLocker locker(&d->lock);
    d->keepFileProfile = keep;
}

void VNImageFilesReader::ReportDamage(const QString& damage, const QString& fileName, QWidget* parent, bool ask)
{
    {
        // The lock ends with this block, before the message box opens, since holding it while the
        // user reads would block Cancel and the getters.
        QWriteLocker locker(&d->lock);
        d->readWarning = damage;
    }
    if (ask)
        KLMessageBox::Warning(parent, tr("Warning"),
                              tr("File \"%1\" is damaged. Only the part that could be read is opened.").arg(fileName),
                              KLMessageBox::Close, KLMessageBox::Close);
}

void VNImageFilesReader::SetLastError(int status)
{
    QWriteLocker locker(&d->lock);
    d->lastError = status;
}
