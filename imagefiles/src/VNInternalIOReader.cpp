/*
 * Turns a native image file into a flattened image, a layered document, a thumbnail or just its
 * pixel size. Each full read builds a processor on the stack, and RunJob takes it through reading,
 * the choice of a target profile, the conversion and a final flatten or recompose. While the
 * processor works, the private data points to it so that Cancel can reach it, and the lock guards
 * that pointer together with the last error and the warning. Callers get the result from the read
 * itself and ask for its status and warning afterwards.
 */
#include "VNInternalIOReader.h"

#include "KLLog.h"
#include "VNImageFilesReadFile.h"
#include "VNInternalFormat.h"
#include "VNInternalIOReaderPrivate.h"
#include "VNInternalReadProcessor.h"
#include "VNInternalReadProcessorPrivate.h"
#include "VNInternalReadPrompt.h"
#include "VNPromptedRun.h"

#include <QtCore/QFile>

namespace
{
constexpr int InternalReaderCancelled = 1;
constexpr int InternalReaderDamaged = 16;
const char* const InternalReaderLogSource = "src\\VNInternalIOReader";
} // namespace

VNInternalIOReader::VNInternalIOReader(QObject* parent)
    : VNImageFileReader(parent)
    , d(new VNInternalIOReaderPrivate)
{
}

VNInternalIOReader::~VNInternalIOReader()
{
    delete d;
}

QString VNInternalIOReader::GetUID()
{
    return QStringLiteral("{00000000-0000-0000-0000-000000000003}");
}

QString VNInternalIOReader::GetName()
{
    return tr("Varnex reader");
}

QStringList VNInternalIOReader::GetExtensions()
{
    return {QStringLiteral("varnx")};
}

bool VNInternalIOReader::CanRead(const QString&)
{
    return true;
}

void VNInternalIOReader::Cancel()
{
    // A read lock is enough, as the pointer is only looked at here. The jobs are registered and
    // cleared under the write lock, so the processor cannot leave the stack between the test and
    // the call.
    QReadLocker locker(&d->lock);
    if (d->job)
        d->job->Cancel();
}

QSize VNInternalIOReader::GetImageSize(const QString& fileName)
{
    int status = 0;
    const QSize size = ProbeImageSize(fileName, status);
    // The file is probed before the lock is taken, so a slow disk does not hold up Cancel or
    // GetLastError.
    QWriteLocker locker(&d->lock);
    d->lastError = status;
    d->readWarning.clear();
    return size;
}

QImage VNInternalIOReader::ReadThumbnail(const QString& fileName)
{
    VNInternalReadProcessor processor(fileName, this);
    {
        // The inner scope gives the lock back before the read starts. Held any longer, it would
        // make Cancel wait for the very read it is to stop.
        QWriteLocker locker(&d->lock);
        d->job = &processor;
        d->lastError = 0;
        d->readWarning.clear();
    }
    processor.ReadThumbnail();
    QWriteLocker locker(&d->lock);
    // A cancel wins over whatever status the interrupted read left behind.
    d->lastError = processor.IsCancelled() ? InternalReaderCancelled : processor.GetStatus();
    d->job = nullptr;
    return processor.GetThumbnail();
}

// Returns 0 for success, 1 for a cancel and otherwise the processor's status. The job stays
// registered through conversion and composition, so Cancel reaches these steps too. The caller
// owns the processor and fetches the image or document from it after the return.
int VNInternalIOReader::RunJob(VNInternalReadProcessor& processor, const QString& fileName, bool showPrompt,
                               QWidget* parent, Finish finish)
{
    {
        QWriteLocker locker(&d->lock);
        d->job = &processor;
        d->lastError = 0;
        d->readWarning.clear();
    }
    const VNPromptedRun::Owner owner{this, false, InternalReaderLogSource,
                                     QStringLiteral("Read an image error with prompt."), [this] { Cancel(); }};
    VNPromptedRun::Run(
        owner, showPrompt, [&] { return new VNInternalReadPrompt(&processor, parent); }, [&] { processor.Read(); });
    int status = processor.IsCancelled() ? InternalReaderCancelled : processor.GetStatus();
    {
        // This is a first result, visible while the profile step is still going on; the final one
        // replaces it below.
        QWriteLocker locker(&d->lock);
        d->lastError = status;
    }
    // Questions only where dialogs may be shown; elsewhere they are answered
    // as without a prompt.
    const bool ask = showPrompt && VNPromptedRun::CanPrompt(this);
    if (status == 0)
    {
        VNCMSProfile target;
        bool convert = true;
        const bool chosen = d->profileChoice.ChooseTargetProfile(processor.GetDocumentProfile(), target, convert,
                                                                 fileName, parent, ask);
        if (chosen)
        {
            VNPromptedRun::Run(
                owner, showPrompt, [&] { return new VNInternalConvertPrompt(&processor, target, convert, parent); },
                [&] { processor.ConvertProfile(target, convert); });
            // Recompose runs whatever became of the conversion. Flattening is left out only if
            // questions could be shown and the run was cancelled.
            if (finish == Finish::Recompose)
                processor.Recompose();
            else if (!(ask && processor.IsCancelled()))
                processor.Flatten();
        }
        // A declined profile choice counts as a cancel, even though the read itself ended with 0.
        status = !chosen || processor.IsCancelled() ? InternalReaderCancelled : processor.GetStatus();
    }
    {
        QWriteLocker locker(&d->lock);
        d->lastError = status;
        d->job = nullptr;
    }
    // The warning is published only for a read that succeeded; with status 1 or 16 it stays empty,
    // as cleared at the start.
    if (status == 0 && !processor.GetWarning().isEmpty())
    {
        {
            QWriteLocker locker(&d->lock);
            d->readWarning = processor.GetWarning();
        }
        // The raster reader tells the user as for a file read in part.
        d->profileChoice.ReportDamage(processor.GetWarning(), fileName, parent, ask);
    }
    return status;
}

VNInternalIOReader::Image VNInternalIOReader::Read(const QString& fileName, const QByteArray&, bool showPrompt,
                                                   QWidget* parent)
{
    VNInternalReadProcessor processor(fileName, this, nullptr);
    RunJob(processor, fileName, showPrompt, parent, Finish::Flatten);
    return processor.GetImage();
}

VNInternalIOReader::Image VNInternalIOReader::Read(const QString& fileName, bool showPrompt, QWidget* parent)
{
    return Read(fileName, QByteArray(), showPrompt, parent);
}

KLDocumentInterface* VNInternalIOReader::ReadDocument(const QString& fileName, bool showPrompt, QWidget* parent)
{
    VNInternalReadProcessor processor(fileName, this, nullptr);
    // The processor releases the document of a read that failed or was
    // cancelled.
    return RunJob(processor, fileName, showPrompt, parent, Finish::Recompose) == 0 ? processor.TakeDocument()
                                                                                    : nullptr;
}

void VNInternalIOReader::ReadIntoDocument(const QString& fileName, const QByteArray&, KLDocumentInterface* document,
                                          bool showPrompt, QWidget* parent)
{
    if (!document)
        return;
    VNInternalReadProcessor processor(fileName, this, document);
    RunJob(processor, fileName, showPrompt, parent, Finish::Recompose);
    // The result is dropped because the caller already holds this document; taking it keeps the
    // processor from releasing it after a failed or cancelled read.
    processor.TakeDocument();
}

QByteArray VNInternalIOReader::GetSettings()
{
    return QByteArray();
}

int VNInternalIOReader::GetLastError()
{
    QReadLocker locker(&d->lock);
    return d->lastError;
}

QString VNInternalIOReader::GetReadWarning()
{
    QReadLocker locker(&d->lock);
    return d->readWarning;
}

void VNInternalIOReader::SetColorProfile(const VNCMSProfile& profile)
{
    QWriteLocker locker(&d->lock);
    d->workingProfile = profile;
    d->profileChoice.SetColorProfile(profile);
}

// Reads only the start of the file and decodes no pixels. Each step runs only while the status is
// 0, so the first failure is the one reported; a header that fails its check gives 16. Any failure
// yields the invalid size (-1, -1).
QSize ProbeImageSize(const QString& fileName, int& status)
{
    QFile file(VNImageFilesReadFile::LocalName(fileName));
    VNInternalFileHeader header;
    quint64 origin = 0;
    status = VNInternalRead::OpenFile(file);
    if (status == 0)
        status = VNInternalRead::ReadFileStart(&file, header, origin);
    if (status == 0 && VNInternalRead::HeaderFault(&file, header, origin))
        status = InternalReaderDamaged;
    return status == 0 ? QSize(int(header.GetWidth()), int(header.GetHeight())) : QSize(-1, -1);
}
