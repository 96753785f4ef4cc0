#pragma once
// The job of one general write: copies a tiled image into ImageMagick, fits
// it into the caller's size limit, applies the format's option record and
// encodes it with the coder of the target's suffix into a temporary file
// beside the target (Process); that file then replaces the target only as
// a whole (Commit). Process
// runs on the caller's thread or on the pool behind the write prompt; only
// the cancel flag is shared, under the job's lock.

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

class VNImageFilesWriter;
class VNImageFilesWriteProcessorPrivate;
struct VNJPEGCompressionSettings;
struct VNPNGCompressionSettings;
struct VNTIFFCompressionSettings;

class VNImageFilesWriteProcessor
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    // Per lower-case extension, the option keys of the format and their values.
    using FormatOptions = QMap<QString, QMap<int, QVariant>>;

    // The image is copied (its tiles are shared); the writer receives the
    // progress signals, and without one the job does nothing.
    VNImageFilesWriteProcessor(const QString& fileName, const Image& image, VNImageFilesWriter* writer);
    ~VNImageFilesWriteProcessor();
    VNImageFilesWriteProcessor(const VNImageFilesWriteProcessor&) = delete;
    VNImageFilesWriteProcessor& operator=(const VNImageFilesWriteProcessor&) = delete;

    // The record that applies; the last call wins.
    void SetJPEGSettings(const VNJPEGCompressionSettings& settings);
    void SetPNGSettings(const VNPNGCompressionSettings& settings);
    void SetTIFFSettings(const VNTIFFCompressionSettings& settings);
    void SetFormatOptions(const FormatOptions& options);
    // Whether a picture whose profile the file will not hold is converted
    // from it into sRGB first; off by default.
    void SetConvertUnheldProfile(bool convert);

    // Encodes the file beside the target; status 0, 2 or 4.
    void Process();
    // After a Process that left status 0: puts the encoded file in place of
    // the target (status 2 when that fails, 4 when cancelled before the
    // target was touched); otherwise discards it.
    void Commit();

    // 0 written, 2 failed, 4 cancelled.
    int GetStatus() const;
    bool IsCancelled() const;
    void Cancel();

private:
    VNImageFilesWriteProcessorPrivate* const d;
};
