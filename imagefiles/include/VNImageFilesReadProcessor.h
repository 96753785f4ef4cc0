#pragma once
// The job of one general read: decodes a raster file through ImageMagick (a
// plain JPEG straight through the JPEG library) into a tiled image (Decode,
// then Convert with the chosen target profile) or into a preview of at most
// 256 by 256 pixels (DecodeThumbnail). The jobs run on the thread that calls
// them; only the cancel flag is shared, under the lock.

#include "KLImage"
#include "KLPixelTypes.h"
#include "VNCMSProfile.h"
#include "VNEXIFElement.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <string>

class QObject;
class VNImageFilesReadProcessorPrivate;
namespace Magick
{
class Image;
}

class VNImageFilesReadProcessor
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // The owner (the reader) receives the progress signals.
    VNImageFilesReadProcessor(const QString& fileName, QObject* owner);
    ~VNImageFilesReadProcessor();
    VNImageFilesReadProcessor(const VNImageFilesReadProcessor&) = delete;
    VNImageFilesReadProcessor& operator=(const VNImageFilesReadProcessor&) = delete;

    // Reads the first frame of the file; status 8 when it is too large.
    // leastFor, given the file's size from its header, may answer a valid
    // least size at most half the file's in both directions: a JPEG may then
    // decode at a reduced scale that keeps both sides at least that large,
    // and the picture has the reduced size.
    void Decode(const std::function<QSize(const QSize& fileSize)>& leastFor = {});
    // Brings the decoded pixels into the target profile (only with convert
    // set) and moves them into the tiled image.
    void Convert(const VNCMSProfile& target, bool convert);
    // The preview; it stays null unless the status is 0. A JPEG is decoded
    // at the reduced scale nearest above the preview's size, not whole. A
    // file that the full read opens with a damage warning gives its preview
    // with that warning; one that it refuses gives none.
    void DecodeThumbnail();
    // The size of the first frame, from the header and the checks of the
    // file's structure that need no pixels, reading only what they read
    // (see VNImageFilesSizeProbe): the size when the status is 0, the
    // declared size with status 8, (-1, -1) with any other status. Damage
    // that only the pixels show is told by the read and the preview.
    void DecodeSize();

    // The profile embedded in the decoded file; empty when there is none or
    // it does not load.
    VNCMSProfile GetEmbeddedProfile() const;
    // 0, 1 cancelled, 8 too large, 256 read error.
    int GetStatus() const;
    // The first warning of the last job that the picture is not what the
    // file holds (a file cut short, decoded as far as it goes; a colour
    // profile lost); empty when the file was whole.
    QString GetDamage() const;
    // Why the last job failed, in words for the user, where the status does
    // not tell it: the file kept changing while it was read. Empty
    // otherwise.
    QString GetFailure() const;
    // The size that DecodeSize found.
    QSize GetSize() const;
    Image& GetImage();
    QImage& GetThumbnail();
    // What Convert attached to the picture: the target profile and the EXIF
    // list of the file.
    VNCMSProfile GetImageProfile() const;
    QList<VNEXIFElement> GetImageExif() const;

    bool IsCancelled() const;
    void Cancel();

private:
    VNImageFilesReadProcessorPrivate* const d;
};

// The EXIF list of a decoded image, types 1 to 79 in ascending order; empty
// on an error.
QList<VNEXIFElement> ExtractExif(const Magick::Image& image);
// "EXIF:" and the tag name of types 1 to 79, "EXIF:" for 0, empty otherwise.
std::string ExifAttributeKey(int type);
// Completes the list with the file's creation (47) and change (22) times when
// it has none, and always appends the file's suffix (80).
void AddFileTimesToExif(QList<VNEXIFElement>& exif, const QString& fileName);
