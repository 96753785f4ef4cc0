#pragma once

#include "VNInternalReadProcessor.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>

#include <functional>

class QFile;
class VNInternalFileHeader;
class VNProgressProxy;

class VNInternalReadProcessorPrivate
{
public:
    // The source unit of the job's log lines.
    static const char* const LogSource;

    // Runs one step: memory and tile store exceptions, and anything else
    // that escapes, are logged and give status 256; the proxy is dropped.
    void Guarded(const std::function<void()>& step);
    // The first failure's status stays.
    void Fail(int code);
    // No document to read into: logged, status 256.
    void Refused();
    // Logs message and fails with status 16.
    bool Damaged(const char* message);
    void BeginProgress();
    void EndProgress();
    // Opens the file: status 2 when it does not exist, 4 otherwise.
    bool Open(QFile& file);
    // Signature, header record size, gap and header, whose values the file
    // must be able to hold (VNInternalRead::HeaderFault); origin: the data
    // origin. Status 32 for another signature, 16 for the rest.
    bool ReadStart(QFile& file, VNInternalFileHeader& header, quint64& origin);
    // The metadata block at origin + offset, size bytes that must lie in the
    // file; false, 16, logged with message, otherwise.
    bool ReadMetadata(QIODevice* device, quint64 origin, quint64 offset, quint64 size, QByteArray& bytes,
                      const char* message);
    // Seeks to base + size, the end of a block; false, 16, logged with
    // message, when that passes the end of the file: the file was cut short.
    bool SkipBlockRest(QIODevice* device, quint64 base, quint64 size, const char* message);
    void ApplyStyle(const QByteArray& bytes);
    // Content that opens empty, or that the file holds but the document does
    // not get (a block, layer, mask, path or style the reader cannot use):
    // logged, and the first becomes the warning, so that the user learns that
    // the file opened in part. The read goes on.
    void Warn(const QString& text);

    VNInternalIOReader* reader = nullptr;
    VNInternalReadProcessor::Image image;
    QImage thumbnail;
    QString fileName;
    int status = 0;
    mutable QReadWriteLock lock;
    bool cancelled = false;
    KLDocumentInterface* document = nullptr;
    // Whether Read makes the document itself, after the header's checks.
    bool makesDocument = false;
    // Of the thread that made the processor: Read makes the document there.
    QObject home;
    VNProgressProxy* progress = nullptr;
    // The first content that opens empty or is left out.
    QString warning;
};

namespace VNInternalRead
{
// base + offset; false when the sum overflows or passes the largest position.
bool AddOffset(quint64 base, quint64 offset, quint64& sum);
// Seeks to base + offset, checked for overflow.
bool SeekTo(QIODevice* device, quint64 base, quint64 offset);
// Whether base + offset lies within the device, its end included.
bool IsWithin(const QIODevice* device, quint64 base, quint64 offset);
// Opens the file for reading: 0, or 2 when it does not exist and 4 when it
// cannot be opened or is no regular file (see VNImageFilesReadFile).
int OpenFile(QFile& file);
// Signature, header record size, gap and header; origin: the data origin.
// 0, 32 for another signature, 16 for anything else; nothing logged.
int ReadFileStart(QIODevice* device, VNInternalFileHeader& header, quint64& origin);
// What makes a header that passed its CRC impossible, as the message that
// logs it: a canvas side or resolution outside what the editor makes
// (VNInternalReadRanges), a block sequence that starts past the end of the
// file (cut short before its blocks), or a flat image (no style block) whose
// blocks start at its end (cut short before its layer block). Null for a
// possible header.
const char* HeaderFault(const QIODevice* device, const VNInternalFileHeader& header, quint64 origin);
// The bytes between the device's position and its end.
quint64 BytesLeft(const QIODevice* device);
// Runs call on the thread owner belongs to (the document's, so that the
// objects call creates can have it as their parent): directly on that thread,
// else queued to it while this thread waits. A cancel ends the wait (false)
// and the call never runs then.
bool InThreadOf(QObject* owner, const std::function<void()>& call, const std::function<bool()>& cancelled);
// Renders a text layer's text into its pixels; false when the text has
// something to show but its picture was refused (too large to draw), so the
// layer stays empty.
bool DrawText(KLDocumentInterface* document, uint index);
} // namespace VNInternalRead
