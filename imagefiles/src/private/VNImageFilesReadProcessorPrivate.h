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
// source is cut short, cannot be pinged or has no pixels. A TIFF file that
// the coder cannot ping gives its header's size (pinged stays empty): its
// read tells whether libtiff decodes it whole.
int PingWithinLargest(const QString& fileName, const VNImageFilesMagick::Source& source, Magick::Image& pinged,
                      QSize& size);
// Reads the first frame of the source into read as every path of the
// reader takes it, with the size that the ping gave: 256 (logged) when it
// cannot be read, when a TIFF file is damaged (ImageMagick's coder keeps the
// rows libtiff could not decode as whatever its buffers held) or when the
// picture is not of that size (or, with a valid least size, a reduced one
// that covers it). Otherwise 0; damage then keeps the first warning that the
// pixels are not what the file holds, or that the colour profile is lost (it
// is taken off the picture, which opens as one without a profile).
int ReadChecked(const QString& fileName, const VNImageFilesMagick::Source& source, Magick::Image& read,
                const QSize& size, const QSize& least, QString& damage);
// The size of the preview of a picture of the given size: at most 256 by
// 256, at least one pixel a side.
QSize PreviewSize(const QSize& size);
// Pings the source and decodes its first frame into magick as ReadChecked
// does, a JPEG at the reduced scale nearest above the preview's size, with
// the proxy's progress and cancel flag; size becomes the picture's size as
// PingWithinLargest gives it. Gives 0 or the status of PingWithinLargest or
// ReadChecked. What ReadChecked tells of damage goes to damage; without
// one, a decode that went past damage gives 16 (logged) instead.
int DecodeFirstFrame(const QString& fileName, const VNImageFilesMagick::Source& source, Magick::Image& magick,
                     VNProgressProxy& proxy, QSize& size, QString* damage);
// The preview of the source, of PreviewSize, decoded by DecodeFirstFrame
// (whose status it gives) and scaled; 256 when the scaling failed. preview
// is then partly filled or null.
int DecodePreview(const QString& fileName, const VNImageFilesMagick::Source& source, Magick::Image& magick,
                  VNProgressProxy& proxy, QImage& preview, QString* damage);
} // namespace VNImageFilesRead

class VNImageFilesReadProcessorPrivate
{
public:
    // Runs one job with its proxy: exceptions that escape the job (tile
    // store, anything unexpected) are logged and give status 256, and want
    // of memory, or a step that failed for want of room for ImageMagick's
    // pixel cache, status 64; the monitors are taken off the magick image when the job
    // ends.
    void RunJob(const std::function<void(VNProgressProxy&)>& job);
    // Decodes a plain JPEG source straight into the image, turned upright,
    // at the reduced scale ImageMagick's coder would take for a valid least
    // size (of the stored picture); the pinged picture then stands for the
    // decoded one. False, with nothing kept, when the file is not plain or
    // the library stopped on it.
    bool DecodePlainJpeg(const VNImageFilesMagick::Source& source, const Magick::Image& pinged, const QSize& least,
                         VNProgressProxy& proxy);
    bool IsCancelled() const;
    // Loads the file (VNImageFilesMagick::LoadSource); when the file kept
    // changing while it was read, failure says so.
    bool LoadSource(VNImageFilesMagick::Source& source);

    QObject* owner = nullptr;
    VNImageFilesReadProcessor::Image image;
    QImage thumbnail;
    // The picture's size from DecodeSize.
    QSize size = QSize(-1, -1);
    QString fileName;
    int status = 0;
    QString damage;
    QString failure;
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
