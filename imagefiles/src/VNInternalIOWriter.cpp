/*
 * Saves a flat image or a layered document in the native format, with one write processor per
 * call. Both kinds of write build the processor on the stack and hand it to InternalWriterRun,
 * together with the member that is to point to it meanwhile. Images and documents have separate
 * members, and Cancel stops whichever job is registered. The overloads that take a settings byte
 * array ignore it and forward to the plain ones.
 */
#include "VNInternalIOWriter.h"

#include "VNInternalIOWriterPrivate.h"
#include "VNInternalWritePrompt.h"
#include "VNInternalWriteProcessor.h"
#include "VNPromptedRun.h"

namespace
{
constexpr int InternalWriterCancelled = 4;
const char* const InternalWriterLogSource = "src\\VNInternalIOWriter";

// One write call: the job is the running job of its kind while it runs.
void InternalWriterRun(VNInternalIOWriter* writer, VNInternalIOWriterPrivate* d, VNInternalWriteProcessor& job,
                       VNInternalWriteProcessor* VNInternalIOWriterPrivate::*slot, bool showPrompt,
                       const std::function<KLOperationProgress*()>& makePrompt, const std::function<void()>& run)
{
    {
        QWriteLocker locker(&d->lock);
        // The pointer to member picks imageJob or documentJob, so both kinds of write share this
        // sequence.
        d->*slot = &job;
        d->lastError = 0;
    }
    const VNPromptedRun::Owner owner{writer, true, InternalWriterLogSource,
                                     QStringLiteral("Write an image error with prompt."), [writer] { writer->Cancel(); }};
    VNPromptedRun::Run(owner, showPrompt, makePrompt, run);
    QWriteLocker locker(&d->lock);
    // A cancel that comes after the file was written does not count: with HasWrittenFile true and
    // no error the result is 0, not 4, since the file is there.
    d->lastError = job.IsCancelled() && !job.HasWrittenFile() ? InternalWriterCancelled : job.GetError();
    // Cleared under the same lock and before the caller's job leaves the stack, so Cancel cannot
    // meet a dangling pointer.
    d->*slot = nullptr;
}
} // namespace

VNInternalIOWriter::VNInternalIOWriter(QObject* parent)
    : VNImageFileWriter(parent)
    , d(new VNInternalIOWriterPrivate)
{
}

VNInternalIOWriter::~VNInternalIOWriter()
{
    delete d;
}

QString VNInternalIOWriter::GetUID()
{
    return QStringLiteral("{00000000-0000-0000-0000-000000000002}");
}

QString VNInternalIOWriter::GetName()
{
    return tr("Varnex writer");
}

QStringList VNInternalIOWriter::GetExtensions()
{
    return {QStringLiteral("varnx")};
}

int VNInternalIOWriter::GetFormatOptions(const QString&)
{
    return 0;
}

void VNInternalIOWriter::SetFormatOption(const QString&, int, const QVariant&)
{
}

void VNInternalIOWriter::Cancel()
{
    QReadLocker locker(&d->lock);
    if (d->imageJob)
        d->imageJob->Cancel();
    if (d->documentJob)
        d->documentJob->Cancel();
}

bool VNInternalIOWriter::CanWrite(const QString&)
{
    return true;
}

void VNInternalIOWriter::WriteImage(const Image& image, const QByteArray&, const QString& fileName, bool showPrompt,
                                    QWidget* parent)
{
    WriteImage(image, fileName, showPrompt, parent);
}

void VNInternalIOWriter::WriteImage(const Image& image, const QString& fileName, bool showPrompt, QWidget* parent)
{
    // The image is passed by address, and the job lives only within this call, so the caller's
    // image has to last just until the return.
    VNInternalWriteProcessor job(this, &image, fileName);
    InternalWriterRun(
        this, d, job, &VNInternalIOWriterPrivate::imageJob, showPrompt,
        [&] { return new VNInternalWriteImagePrompt(&job, parent); }, [&] { job.WriteImage(); });
}

void VNInternalIOWriter::WriteDocument(KLDocumentInterface* document, const QString& fileName, const QByteArray&,
                                       bool showPrompt, QWidget* parent)
{
    // A null document starts no job and leaves the last error of the previous write in place.
    if (!document)
        return;
    WriteDocument(document, fileName, showPrompt, parent);
}

void VNInternalIOWriter::WriteDocument(KLDocumentInterface* document, const QString& fileName, bool showPrompt,
                                       QWidget* parent)
{
    if (!document)
        return;
    VNInternalWriteProcessor job(this, document, fileName);
    InternalWriterRun(
        this, d, job, &VNInternalIOWriterPrivate::documentJob, showPrompt,
        [&] { return new VNInternalWriteDocumentPrompt(&job, parent); }, [&] { job.WriteDocument(); });
}

QByteArray VNInternalIOWriter::GetSettings()
{
    return QByteArray();
}

int VNInternalIOWriter::GetLastError()
{
    return d->lastError;
}
