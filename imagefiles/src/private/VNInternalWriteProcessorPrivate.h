#pragma once

#include "VNInternalPngEncoder.h"
#include "VNInternalWriteProcessor.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <functional>
#include <map>
#include <memory>

class VNProgressProxy;

class VNInternalWriteProcessorPrivate
{
public:
    // The source unit of the job's log lines.
    static const char* const LogSource;

    // Runs a whole run: any exception that escapes (memory, tile store) is
    // logged and gives error 2.
    void Guarded(const std::function<void()>& run);
    // Writes bytes whole; false, logged with message, when the target takes
    // fewer.
    static bool WriteBytes(QIODevice* target, const QByteArray& bytes, const char* message);
    static bool WriteU16(QIODevice* target, quint16 value, const char* message);
    // Signature, header record size, gap, header, then the non-empty metadata
    // arrays; false, logged, error 2, at the first short write.
    bool WriteFileStart(QIODevice* target, quint32 width, quint32 height, quint32 resolution,
                        const QByteArray& thumbnail, const QByteArray& icc, const QByteArray& exif,
                        const QByteArray& style);
    // The document's signature, header and metadata; false, error 2, on a
    // failure.
    bool WriteHeader(QIODevice* target);
    QByteArray MakeStyleData() const;
    // Streams the file that body writes into a temporary file beside the
    // target, which replaces the target only when body succeeded and the job
    // was not cancelled; error 2 otherwise (unless cancelled).
    void WriteFile(const std::function<bool(QIODevice*)>& body);

    // The pictures of a document that the block steps store.
    enum PictureKind
    {
        LayerPicture,
        MaskPicture,
        SelectionPicture,
        ChannelPicture
    };
    using PictureKey = std::pair<PictureKind, uint>;

    // The encoding of a picture started on the pool: it reads a copy of the
    // image that shares its tiles, so that no lock is held while it runs.
    std::unique_ptr<VNInternalPngEncoder::Job> StartEncoding(const VNInternalWriteProcessor::Image& image);
    // The stream of a started encoding (progress per strip); false, logged,
    // when it failed or the job was cancelled.
    bool FinishEncoding(VNInternalPngEncoder::Job& encoding, QByteArray& png);
    // The picture's stream; thumbnail, when given, gets the picture sampled
    // down to 256 x 256 as PNG too, while the picture is encoded. False when
    // cancelled or the encoding failed (logged).
    bool EncodePixels(const VNInternalWriteProcessor::Image& image, QByteArray& png, QByteArray* thumbnail);
    // Starts the encoding of every picture of the document, each under its
    // read lock only while its tiles are taken, so that the pool encodes them
    // all at once while the records are written in their order.
    void StartPictures();
    // Starts one picture's encoding; an empty or missing picture has none.
    void StartPicture(PictureKind kind, uint index);
    // The stream of a picture (started here when StartPictures did not),
    // empty for an empty picture; false, logged with message, when the
    // encoding failed or the job was cancelled.
    bool TakePicture(PictureKind kind, uint index, QByteArray& data, const char* message);
    // The thumbnail of a QImage as PNG bytes (none for an empty picture);
    // false, logged, when the encoding failed.
    bool EncodeThumbnail(const QImage& picture, QByteArray& png) const;
    // WriteRasterData; withStage: it announces its own stage.
    bool CopyData(const QByteArray& data, QIODevice* target, bool withStage);

    VNInternalWriteProcessor* q = nullptr;
    VNInternalIOWriter* writer = nullptr;
    KLDocumentInterface* document = nullptr;
    const VNInternalWriteProcessor::Image* image = nullptr;
    QString fileName;
    int error = 0;
    mutable QReadWriteLock cancelLock;
    bool cancelled = false;
    // Set once the new file has taken the target's place.
    bool written = false;
    VNProgressProxy* progress = nullptr;
    // The encodings started and not yet taken; none is left after a run.
    std::map<PictureKey, std::unique_ptr<VNInternalPngEncoder::Job>> pictures;
};
