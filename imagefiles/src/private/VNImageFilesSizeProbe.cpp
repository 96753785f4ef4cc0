/*
 * Finds a picture's upright size without decoding its pixels. Probe opens the file, names the
 * coder from its leading bytes and lets FindInParts read TIFF, JPEG, PNG and BMP by pieces; for
 * other formats FindInCopy loads the source and checks that instead. Either way the result is a
 * Found, which Judge turns into a status and a size. What was read by pieces counts only once the
 * file has reported no read error and is unchanged; after a change the next attempt starts from a
 * new opening.
 */
#include "VNImageFilesSizeProbe.h"

#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "VNImageFilesBmpHeader.h"
#include "VNImageFilesCodecHeaders.h"
#include "VNImageFilesFileParts.h"
#include "VNImageFilesHeaderSize.h"
#include "VNImageFilesMagick.h"
#include "VNImageFilesOrientation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
constexpr int ProbeStatusTooLarge = 8;
constexpr int ProbeStatusError = 256;
// A file that changed while its parts were read is read again this often.
constexpr int ProbeAttempts = 4;
// The signatures of the formats are no longer than this.
constexpr quint64 ProbeSignature = 16;
// The BMP headers of every version, with their bit fields, lie within this.
constexpr quint64 ProbeBmpHeader = 14 + 124 + 16;

// What the checks found of the file.
struct Found
{
    VNImageFilesHeaderSize header;
    // Stays 1, the EXIF value for a picture stored upright, where no orientation is read: PNG, BMP
    // and copied files.
    int orientation = 1;
    // Why the file's structure is refused; empty when it is not.
    QString fault;
    // The coder's checks could not be made on parts: the file is copied as
    // the picture is read.
    bool whole = false;
    // What the user is told of a file that is answered.
    QString told;
};

// A failed read is not reported from here: a null from At only leaves the header unfilled, so the
// caller has to look at file.Error() before it judges the result.
Found FindInParts(const std::string& coder, VNImageFilesFileParts& file)
{
    Found found;
    const VNImageFilesTiffEntry::BytesAt bytes = file.Bytes();
    const quint64 size = file.Size();
    if (coder == "TIFF")
    {
        found.header = TiffHeaderSize(bytes, size);
        found.orientation = VNImageFilesOrientation::OfTiff(bytes, size);
        found.fault = TiffLayoutFault(bytes, size);
        // A fault in the turn goes to told and not to fault, so the file is still answered with a
        // size.
        const QString turn = VNImageFilesOrientation::TiffTurnFault(bytes, size);
        if (!turn.isEmpty())
            found.told = QStringLiteral("The picture is shown as stored: %1.").arg(turn);
    }
    else if (coder == "JPEG")
    {
        quint64 read = 0;
        found.header = JpegHeaderSize(bytes, size, read);
        // The EXIF block lies among the markers before the scan.
        const unsigned char* markers = file.At(0, read);
        found.orientation = VNImageFilesOrientation::Of(coder, markers, markers ? size_t(read) : 0);
    }
    else if (coder == "PNG")
    {
        // The PNG signature and the IHDR chunk that follows it take 33 bytes, so 64 hold both
        // sides; a file of 40 bytes is asked for just 40.
        const quint64 read = std::min<quint64>(size, 64);
        const unsigned char* head = file.At(0, read);
        if (head)
            found.header = ReadHeaderSize(coder, reinterpret_cast<const char*>(head), size_t(read));
    }
    else if (coder == "BMP")
    {
        const quint64 read = std::min(size, ProbeBmpHeader);
        const unsigned char* head = file.At(0, read);
        if (head)
        {
            // The blob holds its own copy of the bytes. The header is read from it after
            // TakeWindowsForm, not from head, so that what that call does to the blob counts.
            Magick::Blob blob(head, size_t(read));
            found.fault = VNImageFilesBmpHeader::TakeWindowsForm(blob);
            found.header = ReadHeaderSize(coder, static_cast<const char*>(blob.data()), blob.length());
        }
    }
    else
        found.whole = true;
    return found;
}

// The checks made on the bytes that the picture's read copies, for the
// formats whose structure is walked from their start to their end.
Found FindInCopy(const QString& fileName, bool& loaded, bool& changing)
{
    Found found;
    VNImageFilesMagick::Source source;
    loaded = VNImageFilesMagick::LoadSource(fileName, source);
    // Passed on before the load is tested, so that a failed load also tells the caller whether the
    // file was changing.
    changing = source.changing;
    if (!loaded)
        return found;
    found.header = ReadHeaderSize(source.coder, static_cast<const char*>(source.blob.data()), source.blob.length());
    if (found.header.known && !VNImageFilesMagick::IsWhole(fileName, source))
        found.fault = QStringLiteral("its structure is incomplete");
    return found;
}

// The order decides the status: a picture that is too large gives 8 even when its structure has a
// fault too. The error returns leave size alone and rely on the caller having set it to (-1, -1).
int Judge(const QString& fileName, const Found& found, QSize& size)
{
    using VNImageFilesMagick::LogSource;
    const VNImageFilesHeaderSize& header = found.header;
    if (!header.known || header.columns == 0 || header.rows == 0)
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" is damaged: its header declares no size that can be read.")
                                    .arg(fileName));
        return ProbeStatusError;
    }
    constexpr quint64 largestSide = quint64(std::numeric_limits<int>::max());
    // Tested before the casts to int: 3000000000 columns exceed 2147483647, so the stored size
    // becomes (-1, -1) instead of a wrapped number.
    const bool fits = header.columns <= largestSide && header.rows <= largestSide;
    const QSize stored = fits ? QSize(int(header.columns), int(header.rows)) : QSize(-1, -1);
    if (header.columns > KLDocumentInterface::MAX_DOC_DIMENSION || header.rows > KLDocumentInterface::MAX_DOC_DIMENSION)
    {
        size = fits ? VNImageFilesOrientation::UprightSize(stored, found.orientation) : stored;
        return ProbeStatusTooLarge;
    }
    if (!found.fault.isEmpty())
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" is damaged: %2.").arg(fileName, found.fault));
        return ProbeStatusError;
    }
    // Orientations that turn by a quarter swap the sides: 4000 x 3000 stored with orientation 6
    // gives 3000 x 4000.
    size = VNImageFilesOrientation::UprightSize(stored, found.orientation);
    return 0;
}
} // namespace

namespace VNImageFilesSizeProbe
{
int Probe(const QString& fileName, QSize& size, QString& told, bool& changing)
{
    using VNImageFilesMagick::LogSource;
    size = QSize(-1, -1);
    changing = false;
    for (int attempt = 0; attempt < ProbeAttempts; ++attempt)
    {
        VNImageFilesFileParts file;
        QString reason;
        if (file.Open(fileName, reason) != VNImageFilesReadFile::Opened::Open)
        {
            KL_LOG_ERROR(LogSource, QStringLiteral("Cannot read \"%1\": %2").arg(fileName, reason));
            return ProbeStatusError;
        }
        const quint64 signatureSize = std::min(file.Size(), ProbeSignature);
        const unsigned char* head = file.At(0, signatureSize);
        const std::string coder =
            head ? VNImageFilesMagick::CoderOf(reinterpret_cast<const char*>(head), size_t(signatureSize))
                 : std::string();
        Found found = head && !coder.empty() ? FindInParts(coder, file) : Found();
        // Comes before the test for an empty coder, so that a failed read is logged as such and
        // not as an unknown format.
        if (file.Error() != 0)
        {
            KL_LOG_ERROR(LogSource, QStringLiteral("Cannot read \"%1\": %2")
                                        .arg(fileName, QString::fromLocal8Bit(std::strerror(file.Error()))));
            return ProbeStatusError;
        }
        // No verdict on the content is given before this, since the parts may stem from different
        // states of the file.
        if (!file.Unchanged())
            continue;
        if (head && coder.empty())
        {
            KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" is not an image of a readable format.").arg(fileName));
            return ProbeStatusError;
        }
        if (found.whole)
        {
            bool loaded = false;
            found = FindInCopy(fileName, loaded, changing);
            if (!loaded)
                return ProbeStatusError;
        }
        const int status = Judge(fileName, found, size);
        if (status == 0)
            told = found.told;
        return status;
    }
    // Reached only when every attempt found the file changed; the other outcomes return from
    // within the loop.
    KL_LOG_ERROR(LogSource, QStringLiteral("Cannot read \"%1\": it changed while it was read, %2 times in a row")
                                .arg(fileName)
                                .arg(ProbeAttempts));
    changing = true;
    return ProbeStatusError;
}
} // namespace VNImageFilesSizeProbe
