/*
 * Writes images and documents by running one VNImageFilesWriteProcessor at a time on the caller's
 * stack. The overloads that take settings bytes restore a record from them, while the others may
 * ask the user in a dialog; both end in RunJob, which publishes the job, runs it with or without a
 * prompt, commits it and stores the result. A lock guards the pointer to the current job, the last
 * error and the profile switch, so Cancel can reach the job while it runs. Documents are flattened
 * to a single image first.
 */
#include "VNImageFilesWriter.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "VNApplication.h"
#include "VNImageFilesWritePrompt.h"
#include "VNImageFilesWriterPrivate.h"
#include "VNJPEGCompressionDialog.h"
#include "VNJPEGCompressionSettings.h"
#include "VNPNGCompressionDialog.h"
#include "VNPNGCompressionSettings.h"
#include "VNPromptedRun.h"
#include "VNTIFFCompressionDialog.h"
#include "VNTIFFCompressionSettings.h"

#include <QtCore/QFileInfo>

namespace
{
// The same number as the job's own cancelled status, so the caller sees one code whether the
// question or the writing was cancelled.
constexpr int WriterResultCancelled = 4;
const char* const WriterLogSource = "src\\VNImageFilesWriter";

// The option record that a lower-case extension selects.
enum class WriterRecord
{
    None,
    JPEG,
    PNG,
    TIFF
};

// Compares exactly, so the suffix must already be in lower case: "JPG" would select no record.
WriterRecord WriterRecordOf(const QString& lowerSuffix)
{
    if (lowerSuffix == QLatin1String("jpeg") || lowerSuffix == QLatin1String("jpg") ||
        lowerSuffix == QLatin1String("jpe"))
        return WriterRecord::JPEG;
    if (lowerSuffix == QLatin1String("png"))
        return WriterRecord::PNG;
    if (lowerSuffix == QLatin1String("tiff") || lowerSuffix == QLatin1String("tif"))
        return WriterRecord::TIFF;
    return WriterRecord::None;
}

WriterRecord WriterRecordOfFile(const QString& fileName)
{
    return WriterRecordOf(QFileInfo(fileName).suffix().toLower());
}

// The defaults of a new record are what Restore reads the bytes into.
template <class Record>
Record RestoredWriterRecord(const QByteArray& settings)
{
    Record record;
    record.Restore(settings);
    return record;
}

// The format's question: with its switch off the job gets the record's
// defaults; otherwise the dialog's settings. False when the user cancelled
// the dialog.
template <class Dialog, class Record>
bool AskWriterRecord(const QString& title, bool (*isVisible)(), void (*setVisible)(bool),
                     void (VNImageFilesWriteProcessor::*hand)(const Record&), QWidget* parent,
                     VNImageFilesWriterPrivate& writer)
{
    Record record;
    if (isVisible())
    {
        Dialog dialog(parent);
        dialog.setWindowTitle(title);
        // Any result but 1 counts as cancelled and returns before the job or the visibility switch
        // is touched.
        if (dialog.Exec() != 1)
            return false;
        record = dialog.GetSettings();
        if (dialog.DontShowSettings())
            setVisible(false);
    }
    // RunJob has published the job by now and released its write lock, so taking the lock for
    // reading here cannot block on it. It is not held while the dialog is open, which leaves
    // Cancel and GetLastError free to work.
    QReadLocker locker(&writer.jobLock);
    (writer.currentJob->*hand)(record);
    return true;
}

// The composite as the document shows it, with the document's profile.
VNImageFilesWriter::Image FlatImageOf(KLDocumentInterface* document)
{
    // With the style state on, the document composes the image; otherwise layer 0 is copied. If
    // that layer has no image, flat stays default-constructed.
    VNImageFilesWriter::Image flat;
    if (document->GetStyleState())
        flat = document->GetComposition();
    else
    {
        // The layer is locked for as long as its image is looked up and copied.
        KLDocumentLayerLockerForRead locker(document, 0);
        if (const VNImageFilesWriter::Image* composite = document->GetLayerImage(0))
            flat = *composite;
    }
    // Set on the copy, so the document's own image is not changed.
    flat.SetProfile(document->GetICCProfile());
    return flat;
}
} // namespace

// Registers which option keys each extension accepts. The null values mean "not set", and an
// extension not listed here, such as tiff, accepts none.
VNImageFilesWriter::VNImageFilesWriter(QObject* parent)
    : VNImageFileWriter(parent)
    , d(new VNImageFilesWriterPrivate)
{
    const QMap<int, QVariant> sized{{MaxImageSize, QVariant()}};
    const QMap<int, QVariant> sizedAndLimited{{MaxImageSize, QVariant()}, {MaxFileSize, QVariant()}};
    d->formatOptions.insert(QStringLiteral("bmp"), sized);
    d->formatOptions.insert(QStringLiteral("png"), sized);
    d->formatOptions.insert(QStringLiteral("jpeg"), sizedAndLimited);
    d->formatOptions.insert(QStringLiteral("jpg"), sizedAndLimited);
    d->formatOptions.insert(QStringLiteral("jpe"), sizedAndLimited);
}

VNImageFilesWriter::~VNImageFilesWriter()
{
    delete d;
}

QString VNImageFilesWriter::GetUID()
{
    return QStringLiteral("{00000000-0000-0000-0000-000000000001}");
}

QString VNImageFilesWriter::GetName()
{
    return tr("General writer");
}

// Only the JPEG, PNG and TIFF names among these select a record; the others are written without
// one.
QStringList VNImageFilesWriter::GetExtensions()
{
    return {QStringLiteral("bmp"), QStringLiteral("pbm"), QStringLiteral("pgm"), QStringLiteral("ppm"),
            QStringLiteral("xbm"), QStringLiteral("xpm"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("jpe"), QStringLiteral("png"), QStringLiteral("tiff"), QStringLiteral("tif")};
}

// Combines the keys as bit flags: "JPG" gives MaxImageSize | MaxFileSize, and an unlisted format
// gives 0.
int VNImageFilesWriter::GetFormatOptions(const QString& format)
{
    int options = 0;
    const QList<int> keys = d->formatOptions.value(format.toLower()).keys();
    for (int key : keys)
        options |= key;
    return options;
}

// A format or key that the constructor did not register is ignored silently. Jobs take the options
// when they are created, so a change applies to the next write.
void VNImageFilesWriter::SetFormatOption(const QString& format, int key, const QVariant& value)
{
    const auto entry = d->formatOptions.find(format.toLower());
    if (entry != d->formatOptions.end() && entry->contains(key))
        entry->insert(key, value);
}

// The read lock keeps RunJob from clearing the pointer, and so the job from going away, between
// the test and the call. Without a running job this does nothing.
void VNImageFilesWriter::Cancel()
{
    QReadLocker locker(&d->jobLock);
    if (d->currentJob)
        d->currentJob->Cancel();
}

// Accepts every name; a suffix without a coder only shows up as a failed status when the job
// encodes.
bool VNImageFilesWriter::CanWrite(const QString&)
{
    return true;
}

// The settings come from the caller's bytes, so no format question is asked even if a prompt is
// shown.
void VNImageFilesWriter::WriteImage(const Image& image, const QByteArray& settings, const QString& fileName,
                                    bool showPrompt, QWidget* parent)
{
    // The job may live on the stack because RunJob returns only after it has committed and
    // withdrawn it.
    VNImageFilesWriteProcessor job(fileName, image, this);
    job.SetFormatOptions(d->formatOptions);
    switch (WriterRecordOfFile(fileName))
    {
    case WriterRecord::JPEG:
        job.SetJPEGSettings(RestoredWriterRecord<VNJPEGCompressionSettings>(settings));
        break;
    case WriterRecord::PNG:
        job.SetPNGSettings(RestoredWriterRecord<VNPNGCompressionSettings>(settings));
        break;
    case WriterRecord::TIFF:
        job.SetTIFFSettings(RestoredWriterRecord<VNTIFFCompressionSettings>(settings));
        break;
    case WriterRecord::None:
        break;
    }
    RunJob(job, false, fileName, showPrompt, parent);
}

// Here the record comes from the format's dialog or its defaults, if RunJob gets to ask; otherwise
// the job has no record.
void VNImageFilesWriter::WriteImage(const Image& image, const QString& fileName, bool showPrompt, QWidget* parent)
{
    VNImageFilesWriteProcessor job(fileName, image, this);
    job.SetFormatOptions(d->formatOptions);
    RunJob(job, true, fileName, showPrompt, parent);
}

void VNImageFilesWriter::WriteDocument(KLDocumentInterface* document, const QString& fileName,
                                       const QByteArray& settings, bool showPrompt, QWidget* parent)
{
    if (!document)
        return;
    WriteImage(FlatImageOf(document), settings, fileName, showPrompt, parent);
}

void VNImageFilesWriter::WriteDocument(KLDocumentInterface* document, const QString& fileName, bool showPrompt,
                                       QWidget* parent)
{
    if (!document)
        return;
    Image flat = FlatImageOf(document);
    // Handed along, though no EXIF data is written.
    flat.SetExif(document->GetExif());
    WriteImage(flat, fileName, showPrompt, parent);
}

QByteArray VNImageFilesWriter::GetSettings()
{
    return d->settings;
}

int VNImageFilesWriter::GetLastError()
{
    // Held for writing only for the short updates around a write.
    QReadLocker locker(&d->jobLock);
    return d->lastError;
}

// Expects a lower-case extension without a dot; a format without a record gives an empty string.
QString VNImageFilesWriter::DescribeSettings(const QString& format, const QByteArray& settings)
{
    switch (WriterRecordOf(format))
    {
    case WriterRecord::JPEG:
        return RestoredWriterRecord<VNJPEGCompressionSettings>(settings).DecodeCompressionSettings();
    case WriterRecord::PNG:
        return RestoredWriterRecord<VNPNGCompressionSettings>(settings).DecodeCompressionSettings();
    case WriterRecord::TIFF:
        return RestoredWriterRecord<VNTIFFCompressionSettings>(settings).DecodeCompressionSettings();
    case WriterRecord::None:
        break;
    }
    return QString();
}

// False only when the user cancels a dialog. Formats without a record have no question and count
// as answered. It needs the current job to be set, because the answer is handed straight to it.
bool VNImageFilesWriter::AskFormatSettings(const QString& fileName, QWidget* parent)
{
    switch (WriterRecordOfFile(fileName))
    {
    case WriterRecord::JPEG:
        return AskWriterRecord<VNJPEGCompressionDialog>(
            tr("JPEG compression settings"), &VNApplication::IsJPGCompressionVisible,
            &VNApplication::SetJPGCompressionVisible, &VNImageFilesWriteProcessor::SetJPEGSettings, parent, *d);
    case WriterRecord::PNG:
        return AskWriterRecord<VNPNGCompressionDialog>(
            tr("PNG compression settings"), &VNApplication::IsPNGCompressionVisible,
            &VNApplication::SetPNGCompressionVisible, &VNImageFilesWriteProcessor::SetPNGSettings, parent, *d);
    case WriterRecord::TIFF:
        return AskWriterRecord<VNTIFFCompressionDialog>(
            tr("TIFF compression settings"), &VNApplication::IsTIFCompressionVisible,
            &VNApplication::SetTIFCompressionVisible, &VNImageFilesWriteProcessor::SetTIFFSettings, parent, *d);
    case WriterRecord::None:
        break;
    }
    return true;
}

// The order matters: publish the job, ask, process, commit, then withdraw the job. The lock is
// taken only around the short updates, never across the dialog or the writing.
void VNImageFilesWriter::RunJob(VNImageFilesWriteProcessor& job, bool askFirst, const QString& fileName,
                                bool showPrompt, QWidget* parent)
{
    {
        // Published before the question because AskWriterRecord delivers the record through
        // currentJob.
        QWriteLocker locker(&d->jobLock);
        d->currentJob = &job;
        d->lastError = 0;
        // Copied under the lock that the setter uses; a later change of the switch does not affect
        // this job.
        job.SetConvertUnheldProfile(d->convertUnheldProfile);
    }
    // The question belongs where a prompt may be shown; elsewhere the job
    // keeps ImageMagick's defaults.
    if (askFirst && showPrompt && VNPromptedRun::CanPrompt(this) && !AskFormatSettings(fileName, parent))
    {
        // Neither Process nor Commit has run, so no temporary file exists and the target is
        // untouched.
        QWriteLocker locker(&d->jobLock);
        d->lastError = WriterResultCancelled;
        d->currentJob = nullptr;
        return;
    }
    // The callback goes through Cancel, which takes the job lock itself, so that lock must not be
    // held for writing during the run.
    const VNPromptedRun::Owner owner{this, true, WriterLogSource, QStringLiteral("Write an image error with prompt."),
                                     [this] { Cancel(); }};
    // Both ways end in the job's Process: the first through a prompt that calls it, the second
    // directly.
    VNPromptedRun::Run(
        owner, showPrompt, [&] { return new VNImageFilesWritePrompt(&job, parent); }, [&] { job.Process(); });
    // Only now, with the prompt's answer known, may the target be replaced;
    // the job stays reachable by Cancel until then.
    job.Commit();
    // Taking the lock for writing waits for a Cancel still using the pointer; after that the
    // caller may destroy the job.
    QWriteLocker locker(&d->jobLock);
    d->lastError = job.IsCancelled() ? WriterResultCancelled : job.GetStatus();
    d->currentJob = nullptr;
}

bool VNImageFilesWriter::GetConvertUnheldProfile()
{
    QReadLocker locker(&d->jobLock);
    return d->convertUnheldProfile;
}

// Takes effect from the next write, as RunJob copies the value when it starts a job.
void VNImageFilesWriter::SetConvertUnheldProfile(bool convert)
{
    QWriteLocker locker(&d->jobLock);
    d->convertUnheldProfile = convert;
}
