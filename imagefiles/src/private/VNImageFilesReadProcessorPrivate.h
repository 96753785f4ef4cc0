#pragma once

#include "VNImageFilesMagick.h"
#include "VNImageFilesReadProcessor.h"

#include <Magick++.h>

#include <QtCore/QReadWriteLock>

#include <functional>

class VNProgressProxy;

// The checks of the general reader, for the bytes of a file in memory; the
// camera raw reader makes them on the JPEG preview of a raw file too.
namespace VNImageFilesRead
{
// Pings the first frame of the source into pinged; size becomes the
// picture's size. A picture larger than a document may be is refused from
// the header's own fields before ImageMagick sees the bytes, since its
// decoders size their buffers by them even for a ping; its size is then the
// declared one ((-1, -1) beyond what a QSize holds). A header whose size
// cannot be read never reaches a decoder either. Gives 0, 8 (too large), or
// 256 (logged under fileName) when the header has no readable size, or the
// source is cut short, cannot be pinged or has no pixels.
int PingWithinLargest(const QString& fileName, const VNImageFilesMagick::Source& source, Magick::Image& pinged,
                      QSize& size);
// The preview of the source, of at most 256 by 256 pixels, decoded into
// magick (a JPEG at the reduced scale nearest above the preview's size) with
// the proxy's progress and cancel flag. Gives 0 or the status of
// PingWithinLargest, 16 when the decode went past damage (logged) and 256
// when it failed; preview is then partly filled or null.
int DecodePreview(const QString& fileName, const VNImageFilesMagick::Source& source, Magick::Image& magick,
                  VNProgressProxy& proxy, QImage& preview);
} // namespace VNImageFilesRead

class VNImageFilesReadProcessorPrivate
{
public:
    // Runs one job with its proxy: exceptions that escape the job (memory,
    // tile store, anything unexpected) are logged and give status 256; the
    // monitors are taken off the magick image when the job ends.
    void RunJob(const std::function<void(VNProgressProxy&)>& job);
    // Decodes a plain JPEG source straight into the image, turned upright,
    // at the reduced scale ImageMagick's coder would take for a valid least
    // size (of the stored picture); the pinged picture then stands for the
    // decoded one. False, with nothing kept, when the file is not plain or
    // the library stopped on it.
    bool DecodePlainJpeg(const VNImageFilesMagick::Source& source, const Magick::Image& pinged, const QSize& least,
                         VNProgressProxy& proxy);
    bool IsCancelled() const;

    QObject* owner = nullptr;
    VNImageFilesReadProcessor::Image image;
    QImage thumbnail;
    QString fileName;
    int status = 0;
    QString damage;
    mutable QReadWriteLock lock;
    bool cancelled = false;
    Magick::Image magick;
    // The pixels went straight from the JPEG library into the image.
    bool decodedPlain = false;
    // The orientation the file states (VNImageFilesOrientation): the image
    // holds the picture turned upright by it.
    int orientation = 1;
    VNCMSProfile imageProfile;
    QList<VNEXIFElement> imageExif;
};
