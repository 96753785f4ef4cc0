#pragma once

#include "VNInternalWriteProcessor.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <functional>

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

    // The picture's rows (progress per row, then 0) as a PNG stream;
    // thumbnail, when given, gets the picture sampled down to 256 x 256 as
    // PNG too. False when cancelled or the encoding failed (logged).
    bool EncodePixels(const VNInternalWriteProcessor::Image& image, QByteArray& png, QByteArray* thumbnail);
    // The thumbnail of a QImage as PNG bytes (none for an empty picture);
    // false, logged, when the encoding failed.
    bool EncodeThumbnail(const QImage& picture, QByteArray& png) const;
    // WriteRasterData; withStage: it announces its own stage.
    bool CopyData(const QByteArray& data, QIODevice* target, bool withStage);
    // The layer's mask as PNG bytes under the layer's read lock (the caller
    // may already hold it: locked).
    bool EncodeMask(uint index, QByteArray& data, bool locked);

    VNInternalWriteProcessor* q = nullptr;
    VNInternalIOWriter* writer = nullptr;
    KLDocumentInterface* document = nullptr;
    const VNInternalWriteProcessor::Image* image = nullptr;
    QString fileName;
    int error = 0;
    mutable QReadWriteLock cancelLock;
    bool cancelled = false;
    VNProgressProxy* progress = nullptr;
};
