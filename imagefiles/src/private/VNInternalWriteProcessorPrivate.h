#pragma once

#include "VNInternalWriteProcessor.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <functional>

class VNProgressProxy;
namespace Magick
{
class Blob;
class Image;
}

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
    // The complete file replaces the target unless the job was cancelled.
    void Commit(const QByteArray& file);

    // The encoders' shared steps: a prepared image (sRGB, alpha, 8 bits)
    // filled row by row until a cancel; rowDone after each row.
    void FillMagick(Magick::Image& magick, int width, int height, const std::function<void(int, uchar*)>& rowOf,
                    const std::function<void(int)>& rowDone) const;
    // The thumbnail of a QImage as PNG bytes; a Magick::Exception is thrown on.
    QByteArray EncodeThumbnail(const QImage& picture) const;
    // CopyTemporaryData; withStage: it announces its own stage.
    bool CopyData(const QString& fileName, QIODevice* target, bool withStage);
    // The layer's mask into a temporary file under the layer's read lock
    // (the caller may already hold it: locked).
    bool EncodeMask(uint index, QString& fileName, bool locked);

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
