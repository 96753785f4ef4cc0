#pragma once
// The task that turns one input file of a batch run into one output file:
// read (into the output profile, or without one in the file's own colours),
// size, crop, the style's first effects, the output transformation, the
// signature and watermark, write under the output name. Every failure
// becomes an error code and an action of the result; the session decides
// what follows. Copied by value into its pool task; what depends only on
// the run's settings comes from the run's shared part.

#include "InputData.h"
#include "KLBatchOutputGeometry.h"
#include "ProcessFileShared.h"
#include "SaveResult.h"

#include "KLImage"

#include <QtCore/QSharedPointer>

class KLBatchDocument;
class KLBatchOutputSettings;
class QReadWriteLock;

class ProcessFile
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // Without a shared part, one is made from the document's output settings
    // for this file alone.
    ProcessFile(KLBatchDocument* document, int fileIndex, int inputPolicy, int outputPolicy, int processingPolicy,
                int namingPolicy, int writeToFormatPolicy, QReadWriteLock* cancelLock, bool* cancelMark,
                QSharedPointer<const ProcessFileShared> shared = nullptr);

    SaveResult operator()(const InputData& input) const;

private:
    // The stage a file task is in, for the code of an exception that leaves it.
    enum class Stage
    {
        Reading,
        Steps,
        Writing
    };

    bool IsCancelled() const;
    // The action of a failure under a policy whose skip value is skipValue.
    static int ActionFor(int policy, int skipValue = 0);
    // The result of a file that failed with code under policy.
    static SaveResult Failed(const InputData& input, int code, int policy);
    // The file failed for want of memory: as a picture too large to make,
    // under the processing policy, with a warning that says so.
    SaveResult ShortOfMemory(const InputData& input) const;
    SaveResult Run(const InputData& input, Stage& stage) const;

    // The output size of a file of fileSize pixels.
    KLBatchOutputGeometry::ResizeSize OutputSize(const QSize& fileSize) const;
    // The size a file of fileSize pixels may be decoded at instead of its
    // own: the output size when that is at most half the file's in both
    // directions, else invalid (decode the whole).
    QSize LeastReadSize(const QSize& fileSize) const;
    // The picture (read at its file's size or a reduced one) brought to the
    // output size of a file of fileSize pixels.
    Image ResizeImage(const Image& image, const QSize& fileSize, int& code, int& action) const;
    Image ApplyCrop(const Image& image) const;
    int ApplyStyle(Image& image, QString& effectName, int& action, bool lastPhase) const;
    void ApplyTransformation(Image& image) const;
    QString BuildOutputFileName(const QString& inputPath, const QString& outputFolder, const QString& suffix) const;
    int WriteImage(const Image& image, const QString& path, const QByteArray& settings, int resolution,
                   int& action) const;

    KLBatchDocument* m_document;
    KLBatchOutputSettings* m_settings;
    int m_fileIndex;
    int m_inputPolicy;
    int m_outputPolicy;
    int m_processingPolicy;
    int m_namingPolicy;
    int m_writeToFormatPolicy;
    // The output profile and the background; null without output settings.
    QSharedPointer<const ProcessFileShared> m_shared;
    QReadWriteLock* m_cancelLock;
    bool* m_cancelMark;
};
