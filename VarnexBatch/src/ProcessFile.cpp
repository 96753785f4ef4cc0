#include "ProcessFile.h"

#include "KLBatchDocument.h"
#include "KLBatchMessage.h"
#include "KLBatchOutputNaming.h"
#include "KLBatchOutputSettings.h"
#include "KLLog.h"
#include "ProcessFileReadSize.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"
#include "VNImageFileWriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QReadWriteLock>

#include <new>
#include <utility>

namespace
{
const char* const processFileLogPath = "src\\ProcessFile";
// The reader's status bit for a picture wider or higher than a document may be.
constexpr int ReaderImageTooLarge = 8;
// The reader's status bit for a picture that there was not memory enough to
// read.
constexpr int ReaderNoMemory = 64;
// The reader's property of the object it asks for the least size it may
// decode a picture at.
const char* const ReaderLeastSizeRuleProperty = "leastReadSizeRule";
// The reader's property that keeps a file's own colours on the picture when
// no profile is given to convert into.
const char* const ReaderKeepFileProfileProperty = "keepFileProfile";
// The writer's property that converts a picture into sRGB when the file
// will not hold its profile.
const char* const WriterConvertUnheldProfileProperty = "convertUnheldProfile";

// Sets a property that the plug-in object may not have; others do without.
void ProcessFileSetProperty(QObject* object, const char* name, const QVariant& value)
{
    if (object->metaObject()->indexOfProperty(name) >= 0)
        object->setProperty(name, value);
}
} // namespace

ProcessFile::ProcessFile(KLBatchDocument* document, int fileIndex, int inputPolicy, int outputPolicy,
                         int processingPolicy, int namingPolicy, int writeToFormatPolicy,
                         QReadWriteLock* cancelLock, bool* cancelMark,
                         QSharedPointer<const ProcessFileShared> shared)
    : m_document(document)
    , m_settings(document ? document->GetOutputSettings() : nullptr)
    , m_fileIndex(fileIndex)
    , m_inputPolicy(inputPolicy)
    , m_outputPolicy(outputPolicy)
    , m_processingPolicy(processingPolicy)
    , m_namingPolicy(namingPolicy)
    , m_writeToFormatPolicy(writeToFormatPolicy)
    , m_shared(std::move(shared))
    , m_cancelLock(cancelLock)
    , m_cancelMark(cancelMark)
{
    if (m_settings && !m_shared)
        m_shared = QSharedPointer<const ProcessFileShared>::create(m_settings);
}

bool ProcessFile::IsCancelled() const
{
    if (!m_cancelLock || !m_cancelMark)
        return false;
    QReadLocker lock(m_cancelLock);
    return *m_cancelMark;
}

int ProcessFile::ActionFor(int policy, int skipValue)
{
    return policy == skipValue ? 1 : 2;
}

SaveResult ProcessFile::operator()(const InputData& input) const
{
    Stage stage = Stage::Reading;
    try
    {
        return Run(input, stage);
    }
    catch (const std::bad_alloc& e)
    {
        KL_LOG_EXCEPTION(processFileLogPath, e);
        return ShortOfMemory(input);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(processFileLogPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(processFileLogPath);
    }
    // Any other failure is that of the stage it came from, under the stage's
    // own policy; the run goes on.
    switch (stage)
    {
    case Stage::Reading:
        return Failed(input, KLBatchMessage::ReadFileError, m_inputPolicy);
    case Stage::Writing:
        return Failed(input, KLBatchMessage::WriteOutputFormatError, m_outputPolicy);
    default:
        return Failed(input, KLBatchMessage::ApplyAdjustmentError, m_processingPolicy);
    }
}

SaveResult ProcessFile::Failed(const InputData& input, int code, int policy)
{
    SaveResult result;
    result.inputPath = input.inputPath;
    result.outputFolder = input.outputFolder;
    result.inputUID = input.inputUID;
    result.errorCode = code;
    result.action = ActionFor(policy);
    return result;
}

SaveResult ProcessFile::ShortOfMemory(const InputData& input) const
{
    // The file may be sound: the server had no room for it, which the
    // client is told in so many words.
    SaveResult result = Failed(input, KLBatchMessage::ImageTooLarge, m_processingPolicy);
    result.warning = QCoreApplication::translate("ProcessFile", "\"%1\": The batch server has not enough memory to "
                                                                 "process this file.")
                         .arg(input.inputPath);
    KL_LOG_ERROR(processFileLogPath, result.warning);
    return result;
}

SaveResult ProcessFile::Run(const InputData& input, Stage& stage) const
{
    SaveResult result;
    result.inputPath = input.inputPath;
    result.outputFolder = input.outputFolder;
    result.inputUID = input.inputUID;
    const auto stopped = [&result]() {
        result.action = 2;
        return result;
    };
    if (!m_document)
    {
        result.errorCode = KLBatchMessage::EmptyBatchDocument;
        result.action = 2;
        return result;
    }
    if (!m_settings)
    {
        result.errorCode = KLBatchMessage::ReadOutputSettingsError;
        result.action = 2;
        return result;
    }

    stage = Stage::Reading;
    // The file system takes a name only up to a NUL character: such a name
    // would be read as another file than the one it names.
    if (input.inputPath.contains(QChar(0)))
    {
        KL_LOG_ERROR(processFileLogPath,
                     QStringLiteral("\"%1\": the name holds a NUL character; the file is not read.")
                         .arg(QString(input.inputPath).replace(QChar(0), QStringLiteral("\\0"))));
        result.errorCode = KLBatchMessage::ReadFileError;
        result.action = ActionFor(m_inputPolicy);
        return result;
    }
    // A pipe, a device, a socket or a folder named like an image gives no
    // image, and a reader opening a pipe would hold this pool thread until
    // some other program wrote to it.
    const QFileInfo inputFile(input.inputPath);
    if (inputFile.exists() && !inputFile.isFile())
    {
        KL_LOG_ERROR(processFileLogPath,
                     QStringLiteral("\"%1\": not a regular file; it is not read.").arg(input.inputPath));
        result.errorCode = KLBatchMessage::ReadFileError;
        result.action = ActionFor(m_inputPolicy);
        return result;
    }
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    VNImageFileReader* reader = files ? files->CreateReader(inputFile.suffix()) : nullptr;
    if (!reader)
    {
        result.errorCode = KLBatchMessage::UnsupportedInputFormat;
        result.action = ActionFor(m_inputPolicy);
        return result;
    }
    Image image;
    int readStatus = 0;
    QString readWarning;
    QString readFailure;
    QSize fileSize;
    try
    {
        // Without an output profile the output shows the file's own
        // colours: the picture keeps the file's profile where its pixels
        // can carry it.
        reader->SetColorProfile(m_shared->GetOutputProfile());
        ProcessFileSetProperty(reader, ReaderKeepFileProfileProperty, m_shared->GetOutputProfile().IsEmpty());
        // A picture made much smaller right away need not be decoded whole,
        // where the reader can decode a JPEG at a reduced size; the output
        // size still follows from the file's own size, which the reader gives
        // from the header of the same read.
        ProcessFileReadSize rule([this](const QSize& size) { return LeastReadSize(size); });
        const bool mayReduce = reader->metaObject()->indexOfProperty(ReaderLeastSizeRuleProperty) >= 0;
        if (mayReduce)
            reader->setProperty(ReaderLeastSizeRuleProperty, QVariant::fromValue<QObject*>(&rule));
        image = reader->Read(input.inputPath, false, nullptr);
        fileSize = rule.GetFileSize().isValid() ? rule.GetFileSize() : image.GetSize();
        readStatus = reader->GetLastError();
        readWarning = reader->property("readWarning").toString();
        readFailure = reader->property("readFailure").toString();
    }
    catch (...)
    {
        files->ReleaseReader(reader);
        throw;
    }
    files->ReleaseReader(reader);
    const VNCMSProfile readProfile = image.GetProfile();
    if (IsCancelled())
        return stopped();
    // A picture too large to hold is the same failure as an output too large
    // to make: the processing policy decides.
    if (readStatus & ReaderImageTooLarge)
    {
        KL_LOG_ERROR(processFileLogPath,
                     QStringLiteral("\"%1\": %2")
                         .arg(input.inputPath, KLBatchMessage::ErrorDescription(KLBatchMessage::ImageTooLarge)));
        result.errorCode = KLBatchMessage::ImageTooLarge;
        result.action = ActionFor(m_processingPolicy);
        return result;
    }
    if (readStatus & ReaderNoMemory)
        return ShortOfMemory(input);
    if (readStatus != 0)
    {
        // The client's log says why, where the reader tells it.
        if (!readFailure.isEmpty())
        {
            result.warning = QStringLiteral("\"%1\": %2").arg(input.inputPath, readFailure);
            KL_LOG_ERROR(processFileLogPath, result.warning);
        }
        result.errorCode = KLBatchMessage::ReadFileError;
        result.action = ActionFor(m_inputPolicy);
        return result;
    }
    // A damaged file that could be read in part (a JPEG cut short) goes on with
    // what was read; the server's log and the client's say which file it was
    // and what the reader found.
    if (!readWarning.isEmpty())
    {
        result.warning = QCoreApplication::translate("ProcessFile", "\"%1\": Warning: the file is damaged; only the "
                                                                     "part that could be read is processed (%2).")
                             .arg(input.inputPath, readWarning);
        KL_LOG_ERROR(processFileLogPath, result.warning);
    }

    stage = Stage::Steps;
    int code = 0;
    int action = 0;
    image = ResizeImage(image, fileSize, code, action);
    if (IsCancelled())
        return stopped();
    if (code != 0)
    {
        result.errorCode = code;
        result.action = action;
        return result;
    }
    image = ApplyCrop(image);
    if (IsCancelled())
        return stopped();
    QString effect;
    code = ApplyStyle(image, effect, action, false);
    if (IsCancelled())
        return stopped();
    if (code != 0)
    {
        result.output = effect;
        result.errorCode = code;
        result.action = action;
        return result;
    }
    ApplyTransformation(image);
    if (IsCancelled())
        return stopped();
    code = ApplyStyle(image, effect, action, true);
    if (IsCancelled())
        return stopped();
    if (code != 0)
    {
        result.output = effect;
        result.errorCode = code;
        result.action = action;
        return result;
    }

    stage = Stage::Writing;
    QString format;
    QByteArray formatSettings;
    m_settings->GetFormat(format, formatSettings);
    if (format.compare(KLBatchOutputSettings::GetOriginalFormat(), Qt::CaseInsensitive) == 0)
        format = QFileInfo(input.inputPath).suffix();
    const QString outputPath = BuildOutputFileName(input.inputPath, input.outputFolder, format);
    result.output = outputPath;
    // The picture leaves in the profile it was read into: the output
    // profile, or without one the file's own.
    image.SetProfile(m_shared->GetOutputProfile().IsEmpty() ? readProfile : m_shared->GetOutputProfile());
    // A name or folder built from the settings never leads out of the output
    // folder.
    if (!KLBatchOutputNaming::IsInsideFolder(m_settings->GetPath(), outputPath, false))
    {
        KL_LOG_ERROR(processFileLogPath, QStringLiteral("Output file outside the output folder: %1").arg(outputPath));
        result.errorCode = KLBatchMessage::WriteOutputFormatError;
        result.action = ActionFor(m_outputPolicy);
        return result;
    }
    result.errorCode = WriteImage(image, outputPath, formatSettings, m_settings->GetResolution(), result.action);
    return result;
}

QString ProcessFile::BuildOutputFileName(const QString& inputPath, const QString& outputFolder,
                                         const QString& suffix) const
{
    return KLBatchOutputNaming::BuildOutputFileName(m_settings, inputPath, outputFolder, suffix, m_fileIndex,
                                                    QDateTime::currentDateTime());
}

int ProcessFile::WriteImage(const Image& image, const QString& path, const QByteArray& settings, int,
                            int& action) const
{
    action = 0;
    if (QFileInfo::exists(path) && m_namingPolicy != 0)
    {
        action = m_namingPolicy == 1 ? 1 : 2;
        return KLBatchMessage::FileNameExists;
    }
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    if (!files)
        return KLBatchMessage::NoError;
    // Writers are registered under lower-case suffixes; the name keeps the
    // format's own case.
    VNImageFileWriter* writer = files->CreateWriter(QFileInfo(path).suffix().toLower());
    if (!writer)
    {
        action = ActionFor(m_writeToFormatPolicy);
        return KLBatchMessage::UnsupportedOutputFormat;
    }
    int code = KLBatchMessage::NoError;
    try
    {
        // A file that holds no profile is taken for sRGB, so a picture in
        // its file's own profile goes into it in sRGB; one in the chosen
        // output profile is written as the user chose it.
        ProcessFileSetProperty(writer, WriterConvertUnheldProfileProperty, m_shared->GetOutputProfile().IsEmpty());
        writer->WriteImage(image, settings, path, false, nullptr);
        if (writer->GetLastError() != 0)
        {
            action = ActionFor(m_outputPolicy);
            code = KLBatchMessage::WriteOutputFormatError;
        }
    }
    catch (...)
    {
        files->ReleaseWriter(writer);
        throw;
    }
    files->ReleaseWriter(writer);
    return code;
}
