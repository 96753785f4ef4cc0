#pragma once
// Replacing a file only by a complete one. The new content goes to a
// temporary file created exclusively, under an unpredictable name, in the
// target's folder; it is synced and renamed over the target only when
// everything was written, so a failed or cancelled write leaves the earlier
// file (or none) and no temporary file behind. A replaced file keeps its
// mode, a symbolic link stays a link (the file it points to is replaced),
// and an existing target that is not a regular file is never replaced.

#include <QtCore/QSaveFile>
#include <QtCore/QString>

#include <cstdio>
#include <functional>

class VNImageFilesSafeFile
{
public:
    enum class Result
    {
        Written,
        Failed,
        // The cancel check answered true before the target was touched.
        Cancelled
    };

    // Failures are logged under logSource.
    VNImageFilesSafeFile(const QString& fileName, const char* logSource);
    // Discards the temporary file unless it was committed.
    ~VNImageFilesSafeFile();
    VNImageFilesSafeFile(const VNImageFilesSafeFile&) = delete;
    VNImageFilesSafeFile& operator=(const VNImageFilesSafeFile&) = delete;

    // Creates the temporary file; false, logged, when the target may not be
    // replaced or its folder takes no file.
    bool Open();
    // A buffered stream on the temporary file, valid until Commit.
    FILE* Stream() const { return m_stream; }
    // Ends the stream, syncs the file, asks the cancel check once more and
    // renames the file over the target.
    Result Commit(const std::function<bool()>& isCancelled);

private:
    bool CloseStream();

    QString m_localName;
    const char* m_logSource;
    QSaveFile m_file;
    FILE* m_stream = nullptr;
};
