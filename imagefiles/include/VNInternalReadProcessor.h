#pragma once
// The job of one native read: a layered file into a document (Read), its
// thumbnail (ReadThumbnail), then the document brought to a colour profile
// (ConvertProfile) and composed (Recompose) or flattened into one picture
// (Flatten). Every picture is decoded from the file itself, no temporary
// file is written. Status: 0, 2 not found, 4 not accessible, 16 damaged, 32 not a
// native file, 256 the document refused content or memory ran out. The
// steps run on the thread that calls them; only the cancel flag is shared,
// under the lock.

#include "KLImage"
#include "KLPixelTypes.h"
#include "VNCMSProfile.h"

#include <QtCore/QString>
#include <QtGui/QImage>

class KLDocumentInterface;
class QIODevice;
class VNInternalIOReader;
class VNInternalReadProcessorPrivate;

class VNInternalReadProcessor
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // With a document: it is emptied and filled, and stays the caller's to
    // take back (TakeDocument). Without: Read creates one once the file's
    // header has passed its checks, and the processor releases it unless it
    // is taken.
    VNInternalReadProcessor(const QString& fileName, VNInternalIOReader* reader, KLDocumentInterface* document);
    // For ReadThumbnail alone: no document is made, whose threads would
    // start and stop only to be thrown away; Read refuses.
    VNInternalReadProcessor(const QString& fileName, VNInternalIOReader* reader);
    ~VNInternalReadProcessor();
    VNInternalReadProcessor(const VNInternalReadProcessor&) = delete;
    VNInternalReadProcessor& operator=(const VNInternalReadProcessor&) = delete;

    void Read();
    void ReadThumbnail();
    // Convert false, or an empty document or target profile: the document
    // only takes the target profile. Masks, channels and the selection keep
    // their values.
    void ConvertProfile(const VNCMSProfile& target, bool convert);
    void Flatten();
    void Recompose();
    void Cancel();
    bool IsCancelled() const;
    int GetStatus() const;
    // What a read with status 0 could not show: the first content that opens
    // empty (a text layer too large to draw) or is left out (a block, layer,
    // mask, path or style the reader cannot use); empty when the whole file
    // shows.
    QString GetWarning() const;
    VNCMSProfile GetDocumentProfile() const;
    KLDocumentInterface* TakeDocument();
    Image GetImage() const;
    QImage GetThumbnail() const;

    // The decoders. ReadRasterData decodes dataSize bytes from the device's
    // position into image; false, logged, when they cannot be copied whole
    // or decoded, or the picture is larger than the document allows.
    bool ReadRasterData(QIODevice* device, Image& image, quint64 dataSize);
    bool DecodeThumbnail(QIODevice* device, quint64 size, QImage& thumbnail);
    void ConvertRasterLayer(uint index, const VNCMSProfile& source, const VNCMSProfile& target);
    void ConvertTextLayer(uint index, const VNCMSProfile& source, const VNCMSProfile& target);

private:
    bool ReadLayerBlock(QIODevice* device);
    bool ReadSelectionBlock(QIODevice* device);
    bool ReadChannelBlock(QIODevice* device);
    bool ReadPathBlock(QIODevice* device);
    bool ReadSamplesBlock(QIODevice* device);

    VNInternalReadProcessorPrivate* const d;
};
