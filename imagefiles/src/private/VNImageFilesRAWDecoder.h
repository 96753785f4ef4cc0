#pragma once
// The LibRaw decoder of the raw reads, with what every read of the plug-in
// shares: opening by the file's local name, the log line of a LibRaw result,
// and a preview unpacking that refuses the one layout LibRaw 0.20 cannot read
// safely.

#include <libraw/libraw.h>

#include <QtCore/QString>

#include <memory>

namespace VNImageFilesRAW
{
// The source unit named in the log lines of the raw reads.
extern const char* const LogSource;

// "LIBRAW ERROR CODE = <result>".
void LogResult(int result);
} // namespace VNImageFilesRAW

class VNImageFilesRAWDecoder : public LibRaw
{
public:
    VNImageFilesRAWDecoder();

    // open_file with the file's local 8-bit name, of a regular file only (see
    // VNImageFilesReadFile); files up to bufferLimit bytes are read through
    // the buffered stream, larger ones through the big-file stream. A failure
    // is logged and the decoder recycled.
    int OpenFile(const QString& fileName, INT64 bufferLimit);
    // unpack_thumb, logged on failure. A preview stored as colour planes that
    // announces more bytes than width x height is refused with
    // LIBRAW_UNSPECIFIED_ERROR before anything is read: LibRaw would read
    // that many bytes for each colour into a buffer of width x height.
    int UnpackPreview();

private:
    bool PreviewOverflows() const;
};

// A decoder lent for the reading of one file. Building a decoder clears some
// 750 KB, more than probing or developing a small file costs, so the one
// given back is kept for the next reading: recycled, with the settings and
// without the progress handler that a new one has. Readings on several
// threads at once get decoders of their own.
class VNImageFilesRAWLentDecoder
{
public:
    VNImageFilesRAWLentDecoder();
    ~VNImageFilesRAWLentDecoder();
    VNImageFilesRAWLentDecoder(const VNImageFilesRAWLentDecoder&) = delete;
    VNImageFilesRAWLentDecoder& operator=(const VNImageFilesRAWLentDecoder&) = delete;

    VNImageFilesRAWDecoder* operator->() const { return m_decoder.get(); }
    VNImageFilesRAWDecoder& operator*() const { return *m_decoder; }

private:
    std::unique_ptr<VNImageFilesRAWDecoder> m_decoder;
};
