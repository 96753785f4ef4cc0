#pragma once
// The job of one native write: a whole document (WriteDocument) or one flat
// image (WriteImage) as a layered file. The file is streamed into a temporary
// file beside the target and put in its place only when it is complete and
// the job was not cancelled; every picture is encoded as a PNG stream in
// memory first, so that the records before it know its size. The job runs on
// the thread that calls it (the PNG strips on the global thread pool); only
// the cancel flag is shared, under its lock.

#include "KLImage"
#include "KLPixelTypes.h"
#include "VNEXIFElement.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

class KLDocumentInterface;
class QIODevice;
class VNInternalIOWriter;
class VNInternalWriteProcessorPrivate;

class VNInternalWriteProcessor
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // A document job; the document stays the caller's.
    VNInternalWriteProcessor(VNInternalIOWriter* writer, KLDocumentInterface* document, const QString& fileName);
    // An image job; the image stays the caller's and must outlive the job.
    VNInternalWriteProcessor(VNInternalIOWriter* writer, const Image* image, const QString& fileName);
    ~VNInternalWriteProcessor();
    VNInternalWriteProcessor(const VNInternalWriteProcessor&) = delete;
    VNInternalWriteProcessor& operator=(const VNInternalWriteProcessor&) = delete;

    // The two runs; afterwards GetError is 0 or 2.
    void WriteDocument();
    void WriteImage();
    void Cancel();
    bool IsCancelled() const;
    // True once the file has taken the target's place: a cancel that comes
    // after that is too late to keep the old file, and the save stands.
    bool HasWrittenFile() const;
    int GetError() const;

    // The EXIF block: each element's u16 tag number (little-endian) then its
    // raw value bytes.
    QByteArray MakeExifData(const QList<VNEXIFElement>& exif) const;

    // The encoders; they report through the progress proxy of the running
    // step (BeginProgress).
    // Encodes the image as a PNG stream; false, logged, when that fails or
    // the job is cancelled. An empty image is never encoded.
    bool EncodeRaster(const Image& image, QByteArray& data);
    // Appends the bytes to the target in chunks of 1 MiB; false, logged,
    // unless every byte was written.
    bool WriteRasterData(const QByteArray& data, QIODevice* target);

    // The block steps of a document, in the order the document run calls
    // them; each false at its first failure, logged.
    bool WriteLayers(QIODevice* target);
    bool WriteSelection(QIODevice* target);
    bool WriteChannels(QIODevice* target);
    bool WritePaths(QIODevice* target);
    bool WriteSamples(QIODevice* target);
    bool WriteRasterLayer(QIODevice* target, uint index);
    bool WriteTextLayer(QIODevice* target, uint index);
    bool WriteAdjustmentLayer(QIODevice* target, uint index);

    // The progress proxy that the encoders and block steps report through,
    // forwarded to the writer's signals; EndProgress drops it.
    void BeginProgress();
    void EndProgress();

private:
    VNInternalWriteProcessorPrivate* const d;
};
