#include "VNImageFilesMagick.h"

#include "KLLog.h"
#include "KLParallelFor.h"
#include "VNImageFilesBmpHeader.h"
#include "VNImageFilesCodecHeaders.h"
#include "VNImageFilesFileBytes.h"
#include "VNImageFilesOrientation.h"
#include "VNImageFilesPsdSections.h"
#include "VNImageFilesTiffDecode.h"
#include "VNImageFilesTiffWarnings.h"
#include "VNProgressProxy.h"

#include <QtCore/QMutex>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace VNImageFilesMagick
{
const char* const LogSource = "src\\VNImageFilesReadProcessor";

namespace
{
// QuantumRange names the quantum type unqualified.
using Quantum = MagickCore::Quantum;
static_assert(MAGICKCORE_QUANTUM_DEPTH == 16 && !MAGICKCORE_HDRI_ENABLE, "a Q16 build without HDRI");

struct ReaderSignature
{
    const char* bytes;
    size_t size;
    const char* coder;
};

// The signatures of the formats the general reader opens.
const ReaderSignature ReaderSignatures[] = {
    {"\x89PNG\r\n\x1a\n", 8, "PNG"},
    {"\xff\xd8\xff", 3, "JPEG"},
    {"II*\0", 4, "TIFF"},
    {"MM\0*", 4, "TIFF"},
    {"II+\0", 4, "TIFF"},
    {"MM\0+", 4, "TIFF"},
    {"BM", 2, "BMP"},
    {"8BPS", 4, "PSD"},
    {"P1", 2, "PNM"},
    {"P2", 2, "PNM"},
    {"P3", 2, "PNM"},
    {"P4", 2, "PNM"},
    {"P5", 2, "PNM"},
    {"P6", 2, "PNM"},
    {"/* XPM */", 9, "XPM"},
    {"#define", 7, "XBM"},
};

// Byte of every Q16 quantum: q * 255 / QuantumRange, clamped and rounded
// (integer part of the value plus 0.5).
struct MagickByteTable
{
    MagickByteTable()
    {
        for (size_t q = 0; q < bytes.size(); ++q)
        {
            const double c = double(q) * 255.0 / double(QuantumRange);
            bytes[q] = c <= 0.0 ? 0 : c >= 255.0 ? 255 : (unsigned char)(int(c + 0.5));
        }
    }
    std::array<unsigned char, size_t(QuantumRange) + 1> bytes;
};

const MagickByteTable& ByteTable()
{
    static const MagickByteTable table;
    return table;
}

void LogMagickException(const Magick::Exception& e)
{
    KL_LOG_ERROR(LogSource, QString::fromUtf8(e.what()));
}

// Set on a thread whose step failed for lack of ImageMagick's resources.
thread_local bool resourceShortage = false;

// The ancillary PNG chunks whose loss leaves what the picture shows as it
// is: text, time, resolution, EXIF, the background colour and other notes
// beside the pixels. The iCCP chunk is told by the check of the embedded
// profile, which names it.
const char* const PngChunksBesideWhatIsShown[] = {"tEXt", "zTXt", "iTXt", "tIME", "pHYs", "eXIf", "bKGD", "hIST",
                                                  "sPLT", "oFFs", "pCAL", "sCAL", "sTER", "dSIG", "iCCP"};

// Whether the warning is libpng's word of a chunk that fails its CRC
// ("tRNS: CRC error"), which it drops before decoding the rest, and the
// chunk is none of those above. The chunk may be one that the pixels or
// their colours depend on, and its name may be damaged too: a bit flipped in
// tRNS, gAMA or iCCP gives uRNS, fAMA or hCCP, names that libpng does not
// know. A whole file's chunks all match their CRCs. A critical chunk that
// fails its CRC stops the read.
bool IsPngChunkDamage(const char* text)
{
    const char* crcError = std::strstr(text, ": CRC error");
    if (!crcError)
        return false;
    if (crcError - text < 4)
        return true;
    for (const char* chunk : PngChunksBesideWhatIsShown)
        if (std::memcmp(crcError - 4, chunk, 4) == 0)
            return false;
    return true;
}

// A warning of a read that the pixels of the picture read are damaged: a
// file cut short or corrupt data (ImageMagick's corrupt-image warnings),
// compressed pixel data that fails its check (libpng's warnings on the IDAT
// chunks, which ImageMagick passes on as coder warnings after decoding what
// it could), a PNG chunk that fails its CRC unless it is one of those that
// change nothing shown, or libtiff's warnings on the pixel data or a tag
// that the picture's pixels depend on (also coder warnings). Bytes after the
// end of a PNG's compressed data (libpng's "IDAT: Extra compressed data",
// given only once the stream ended, its check passed, after every row)
// leave the pixels exact.
// Warnings about metadata (an XMP packet, EXIF, unknown tags, text chunks
// that fail their CRC) say nothing about the pixels.
bool IsDamage(const Magick::Exception& warning, const Magick::Image& picture)
{
    if (dynamic_cast<const Magick::WarningCorruptImage*>(&warning))
        return true;
    if (!dynamic_cast<const Magick::WarningCoder*>(&warning))
        return false;
    const char* text = warning.what();
    if (std::strstr(text, "IDAT: "))
        return !std::strstr(text, "IDAT: Extra compressed data");
    if (IsPngChunkDamage(text))
        return true;
    VNImageFilesTiffWarnings::Picture kind;
    if (picture.isValid())
    {
        kind.photometric = QString::fromStdString(picture.attribute("tiff:photometric"));
        kind.jpeg = picture.compressType() == Magick::JPEGCompression;
    }
    return VNImageFilesTiffWarnings::IsDamage(QString::fromUtf8(warning.what()), kind);
}

// Runs a step as RunStep does; warned sees each of its warnings.
bool RunLogged(const std::function<void()>& step, bool warningFails,
               const std::function<void(const Magick::Exception&)>& warned)
{
    try
    {
        step();
        return true;
    }
    catch (const Magick::Warning& e)
    {
        // The warnings of a step come chained, the most severe first.
        for (const Magick::Exception* warning = &e; warning; warning = warning->nested())
        {
            LogMagickException(*warning);
            if (warned)
                warned(*warning);
        }
        return !warningFails;
    }
    catch (const Magick::Exception& e)
    {
        LogMagickException(e);
        // Its pixel cache refused ("cache resources exhausted": no memory,
        // map or disk within its limits), ImageMagick has no room for the
        // picture. Its resource limit errors also refuse pictures too wide
        // or high, which are no want of room.
        if (dynamic_cast<const Magick::ErrorCache*>(&e))
            resourceShortage = true;
        return false;
    }
}

// A read-only stream over a copy of the source's bytes in an anonymous file
// in memory, sealed against any change; closed with the object. Through a
// stream libtiff reads as from a file of the bytes' size, and every byte it
// reads is one that the checks ran on, whatever happens to the file on disk
// meanwhile.
class SealedCopyStream
{
public:
    explicit SealedCopyStream(const Magick::Blob& bytes)
    {
        const int descriptor = ::memfd_create("varnex-read", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (descriptor < 0)
            throw std::system_error(errno, std::generic_category(), "Cannot copy the file's bytes: memfd_create");
        const char* data = static_cast<const char*>(bytes.data());
        for (size_t written = 0; written < bytes.length();)
        {
            const ssize_t step = ::write(descriptor, data + written, bytes.length() - written);
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0)
                Fail(descriptor, "Cannot copy the file's bytes: write");
            written += size_t(step);
        }
        if (::fcntl(descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
            Fail(descriptor, "Cannot copy the file's bytes: seal");
        if (::lseek(descriptor, 0, SEEK_SET) != 0)
            Fail(descriptor, "Cannot copy the file's bytes: lseek");
        m_stream = ::fdopen(descriptor, "rb");
        if (!m_stream)
            Fail(descriptor, "Cannot copy the file's bytes: fdopen");
    }
    ~SealedCopyStream() { std::fclose(m_stream); }
    SealedCopyStream(const SealedCopyStream&) = delete;
    SealedCopyStream& operator=(const SealedCopyStream&) = delete;
    FILE* Stream() const { return m_stream; }

    // Whether a copy of size bytes stays within the file size limit of the
    // process: a write past it would end the process with SIGXFSZ.
    static bool Fits(size_t size)
    {
        struct rlimit limit;
        return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
               size <= limit.rlim_cur;
    }

private:
    [[noreturn]] static void Fail(int descriptor, const char* what)
    {
        const int error = errno;
        ::close(descriptor);
        throw std::system_error(error, std::generic_category(), what);
    }
    FILE* m_stream = nullptr;
};

void SelectFirstFrame(Magick::Image& image, const Source& source)
{
    image.magick(source.coder);
    image.subImage(0);
    image.subRange(1);
    // The PNG coder keeps back a profile that it recognises as one of the
    // common sRGB profiles; the picture takes the file's profile as from the
    // other formats.
    if (source.coder == "PNG")
        image.defineValue("png", "preserve-iCCP", "true");
}

// The colours of every pixel divided by its alpha, where the file stores
// them multiplied by it, as ImageMagick's coder divides them: a pixel
// without alpha keeps its colours.
void DivideByAlpha(MagickCore::Image* picture)
{
    const bool inks = picture->colorspace == MagickCore::CMYKColorspace;
    for (size_t y = 0; y < picture->rows; ++y)
    {
        Magick::PixelPacket* pixels =
            MagickCore::GetAuthenticPixels(picture, 0, ssize_t(y), picture->columns, 1, &picture->exception);
        MagickCore::IndexPacket* black = inks ? MagickCore::GetAuthenticIndexQueue(picture) : nullptr;
        if (!pixels || (inks && !black))
            throw std::runtime_error("Cannot divide the colours by their alpha");
        for (size_t x = 0; x < picture->columns; ++x)
        {
            Magick::PixelPacket& p = pixels[x];
            const double alpha = double(QuantumRange - p.opacity);
            if (alpha <= 0.0)
                continue;
            const double scale = double(QuantumRange) / alpha;
            p.red = MagickCore::ClampToQuantum(p.red * scale);
            p.green = MagickCore::ClampToQuantum(p.green * scale);
            p.blue = MagickCore::ClampToQuantum(p.blue * scale);
            if (black)
                black[x] = MagickCore::ClampToQuantum(black[x] * scale);
        }
        if (!MagickCore::SyncAuthenticPixels(picture, &picture->exception))
            throw std::runtime_error("Cannot divide the colours by their alpha");
    }
}

// Rows of libtiff's samples that ImageMagick converts at a time.
constexpr size_t StagingRows = 64;

// A picture of StagingRows rows of the picture's width, kind and channels,
// whose pixels ImageMagick's import converts from libtiff's samples before
// they are copied into the picture. The import reads every row of its
// picture before writing it, which in a picture whose pixel cache is on
// disk reads the whole cache once more; the staging picture is small enough
// to keep its pixels in memory. Its pixels start as zeros, as those of a
// fresh cache on disk, for the channels the samples leave as they are.
Magick::Image Staging(const MagickCore::Image* picture)
{
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::Image* made = MagickCore::CloneImage(picture, picture->columns,
                                                     std::min<size_t>(StagingRows, picture->rows),
                                                     MagickCore::MagickTrue, exception);
    MagickCore::DestroyExceptionInfo(exception);
    if (!made)
        throw std::bad_alloc();
    Magick::Image staging(made);
    Magick::PixelPacket* pixels =
        MagickCore::QueueAuthenticPixels(made, 0, 0, made->columns, made->rows, &made->exception);
    if (!pixels)
        throw std::runtime_error("Cannot take libtiff's pixels into the picture: staging");
    std::memset(pixels, 0, sizeof(Magick::PixelPacket) * made->columns * made->rows);
    if (MagickCore::IndexPacket* black = MagickCore::GetAuthenticIndexQueue(made))
        std::memset(black, 0, sizeof(MagickCore::IndexPacket) * made->columns * made->rows);
    if (!MagickCore::SyncAuthenticPixels(made, &made->exception))
        throw std::runtime_error("Cannot take libtiff's pixels into the picture: staging");
    return staging;
}

// Copies the first count rows of the staging picture into the picture from
// its row first, writing them without reading them first.
void CopyStagedRows(const MagickCore::Image* staging, MagickCore::Image* picture, size_t first, size_t count)
{
    const MagickCore::PixelPacket* from =
        MagickCore::GetVirtualPixels(staging, 0, 0, staging->columns, count, &picture->exception);
    const MagickCore::IndexPacket* fromBlack = from ? MagickCore::GetVirtualIndexQueue(staging) : nullptr;
    MagickCore::PixelPacket* to =
        from ? MagickCore::QueueAuthenticPixels(picture, 0, ssize_t(first), picture->columns, count,
                                                &picture->exception)
             : nullptr;
    MagickCore::IndexPacket* toBlack = to ? MagickCore::GetAuthenticIndexQueue(picture) : nullptr;
    if (!to || (toBlack && !fromBlack))
        throw std::runtime_error("Cannot take libtiff's pixels into the picture");
    const size_t pixels = size_t(picture->columns) * count;
    std::memcpy(to, from, sizeof(MagickCore::PixelPacket) * pixels);
    if (toBlack)
        std::memcpy(toBlack, fromBlack, sizeof(MagickCore::IndexPacket) * pixels);
    if (!MagickCore::SyncAuthenticPixels(picture, &picture->exception))
        throw std::runtime_error("Cannot take libtiff's pixels into the picture");
}

// How a TIFF picture was read through libtiff.
enum class TiffRead
{
    // libtiff's decoders do not take its layout: ImageMagick's coder reads it.
    Declined,
    Read,
    Failed
};

// Reads a TIFF picture whose layout libtiff's decoders take: ImageMagick's
// coder pings it for all that it holds beside its pixels (profiles, EXIF,
// properties), and the pixels that libtiff decodes from the same bytes go
// into a picture made from the ping, as DirectClass pixels of grey, RGB or
// CMYK. A warning of the ping or the decode that tells of damage is kept in
// damage, when it is still empty; a picture that libtiff cannot decode
// whole fails, its reason logged; the decode stops when the progress
// monitor says the read is cancelled.
TiffRead ReadTiffPixelsOfLibTiff(Magick::Image& image, const Source& source, QString& damage,
                                 const std::function<void(const Magick::Exception&)>& warned)
{
    // ImageMagick's coder calls some directories broken that libtiff reads
    // and decodes whole (an entry of tag 0, whose type libtiff does not
    // know): the picture then comes from libtiff alone, without what the
    // coder would have brought beside the pixels.
    MagickCore::Image* pinged = nullptr;
    if (RunLogged([&] { PingFirstFrame(image, source); }, false, warned) && image.isValid())
    {
        image.modifyImage();
        pinged = image.image();
        // What the picture made from the ping holds: a pixel cache of its own.
        pinged->ping = MagickCore::MagickFalse;
    }
    Magick::Image picture;
    Magick::Image staging;
    VNImageFilesTiffDecode::Samples taken;
    const auto begin = [&](quint32 width, quint32 height, const VNImageFilesTiffDecode::Samples& samples) {
        taken = samples;
        if (pinged && (width != pinged->columns || height != pinged->rows))
            throw std::runtime_error("libtiff decodes a picture of another size than ImageMagick's coder pings");
        MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
        MagickCore::Image* made =
            pinged ? MagickCore::CloneImage(pinged, width, height, MagickCore::MagickTrue, exception)
                   : MagickCore::AcquireImage(image.imageInfo());
        MagickCore::DestroyExceptionInfo(exception);
        if (!made)
            throw std::bad_alloc();
        picture = Magick::Image(made);
        if (!pinged && !MagickCore::SetImageExtent(made, width, height))
            throw std::bad_alloc();
        if (!MagickCore::SetImageStorageClass(made, MagickCore::DirectClass))
            throw std::runtime_error("Cannot take libtiff's pixels into the picture: storage class");
        const char first = samples.channels[0];
        const MagickCore::ColorspaceType space = first == 'I'   ? MagickCore::GRAYColorspace
                                                 : first == 'C' ? MagickCore::CMYKColorspace
                                                 : made->colorspace == MagickCore::GRAYColorspace
                                                     ? MagickCore::GRAYColorspace
                                                     : MagickCore::sRGBColorspace;
        if (made->colorspace != space)
            MagickCore::SetImageColorspace(made, space);
        made->matte = std::strchr(samples.channels, 'A') ? MagickCore::MagickTrue : MagickCore::MagickFalse;
        staging = Staging(made);
        return true;
    };
    const auto band = [&](quint32 first, quint32 rows, const void* samples) {
        MagickCore::Image* made = picture.image();
        const size_t rowBytes = size_t(made->columns) * std::strlen(taken.channels) * size_t(taken.bytes);
        for (quint32 done = 0; done < rows;)
        {
            const quint32 count = std::min<quint32>(StagingRows, rows - done);
            if (!MagickCore::ImportImagePixels(staging.image(), 0, 0, made->columns, count, taken.channels,
                                               taken.bytes == 1   ? MagickCore::CharPixel
                                               : taken.bytes == 2 ? MagickCore::ShortPixel
                                                                  : MagickCore::LongPixel,
                                               static_cast<const unsigned char*>(samples) + rowBytes * done))
                throw std::runtime_error("Cannot take libtiff's pixels into the picture");
            CopyStagedRows(staging.image(), made, first + done, count);
            done += count;
        }
        return MagickCore::SetImageProgress(made, "Load/Image", MagickCore::MagickOffsetType(first + rows),
                                            MagickCore::MagickSizeType(made->rows)) != MagickCore::MagickFalse;
    };
    const VNImageFilesTiffDecode::Result result = VNImageFilesTiffDecode::Decode(
        static_cast<const unsigned char*>(source.blob.data()), source.blob.length(), begin, band);
    VNImageFilesTiffWarnings::Picture kind;
    kind.photometric = QString::fromStdString(image.attribute("tiff:photometric"));
    kind.jpeg = image.compressType() == Magick::JPEGCompression;
    for (const VNImageFilesTiffDecode::Warning& warning : result.warnings)
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("libtiff: %1: %2").arg(warning.module, warning.message));
        if (damage.isEmpty() && VNImageFilesTiffWarnings::IsLibTiffDamage(warning.module, warning.message, kind))
            damage = QStringLiteral("%1: %2").arg(warning.module, warning.message);
    }
    switch (result.outcome)
    {
    case VNImageFilesTiffDecode::Outcome::Declined:
        // The coder reads a layout that libtiff's decoders do not take only
        // from a directory that it does not call broken.
        return pinged ? TiffRead::Declined : TiffRead::Failed;
    case VNImageFilesTiffDecode::Outcome::Stopped:
        return TiffRead::Failed;
    case VNImageFilesTiffDecode::Outcome::Failed:
        KL_LOG_ERROR(LogSource, QStringLiteral("libtiff cannot decode the picture: %1").arg(result.fault));
        return TiffRead::Failed;
    case VNImageFilesTiffDecode::Outcome::Decoded:
        break;
    }
    if (taken.associated)
        DivideByAlpha(picture.image());
    image = picture;
    return TiffRead::Read;
}

// A TIFF file whose Orientation names no turn is read as one that states
// none, as the format's other readers read it: libtiff and ImageMagick's
// coder would call its directory broken. Gives what the user is told; the
// bytes are left as they are for any other file.
QString TakeStoredTurn(Magick::Blob& blob)
{
    const auto* bytes = static_cast<const unsigned char*>(blob.data());
    const size_t size = blob.length();
    quint64 at = 0;
    int width = 0;
    const QString told =
        VNImageFilesOrientation::TiffTurnFault(VNImageFilesTiffEntry::InMemory(bytes, size), size, &at, &width);
    if (told.isEmpty())
        return told;
    auto* copy = static_cast<unsigned char*>(std::malloc(size));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, bytes, size);
    const bool bigEndian = bytes[0] == 'M';
    for (int i = 0; i < width; ++i)
        copy[at + quint64(i)] = i == (bigEndian ? width - 1 : 0) ? 1 : 0;
    blob.updateNoCopy(copy, size, Magick::Blob::MallocAllocator);
    return told;
}

void ReadFromStream(Magick::Image& image, const Source& source)
{
    const SealedCopyStream copy(source.blob);
    // The stream is the file; the name only names the coder.
    MagickCore::SetImageInfoFile(image.imageInfo(), copy.Stream());
    try
    {
        image.read(source.coder + ":");
    }
    catch (...)
    {
        MagickCore::SetImageInfoFile(image.imageInfo(), nullptr);
        throw;
    }
    MagickCore::SetImageInfoFile(image.imageInfo(), nullptr);
}
} // namespace

std::string CoderOf(const char* head, size_t size)
{
    for (const ReaderSignature& signature : ReaderSignatures)
        if (size >= signature.size && std::memcmp(head, signature.bytes, signature.size) == 0)
            return signature.coder;
    return std::string();
}

bool LoadSource(const QString& fileName, Source& source)
{
    // Only the bytes that the file's format needs are copied: the coder's
    // signature first, then what its headers declare.
    const auto needed = [&source](quint64 size, const VNImageFilesNeededLength::BytesAt& bytes) -> quint64 {
        constexpr quint64 longestSignature = 16;
        const quint64 headSize = std::min(size, longestSignature);
        const unsigned char* head = bytes(0, headSize);
        source.coder = head ? CoderOf(reinterpret_cast<const char*>(head), size_t(headSize)) : std::string();
        return source.coder.empty() ? 0 : VNImageFilesNeededLength::Of(source.coder, size, bytes);
    };
    QString reason;
    switch (VNImageFilesFileBytes::Copy(fileName, needed, source.blob, reason))
    {
    case VNImageFilesFileBytes::Outcome::Copied:
        break;
    case VNImageFilesFileBytes::Outcome::Refused:
        KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" is not an image of a readable format.").arg(fileName));
        return false;
    case VNImageFilesFileBytes::Outcome::Changed:
        source.changing = true;
        [[fallthrough]];
    default:
        KL_LOG_ERROR(LogSource, QStringLiteral("Cannot read \"%1\": %2").arg(fileName, reason));
        return false;
    }
    if (source.coder == "TIFF")
    {
        source.told = TakeStoredTurn(source.blob);
        if (!source.told.isEmpty())
            KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\": %2.").arg(fileName, source.told));
    }
    if (source.coder == "BMP")
    {
        const QString fault = VNImageFilesBmpHeader::TakeWindowsForm(source.blob);
        if (!fault.isEmpty())
        {
            KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" cannot be read: %2.").arg(fileName, fault));
            return false;
        }
    }
    return true;
}

bool IsWhole(const QString& fileName, const Source& source)
{
    const auto* bytes = static_cast<const unsigned char*>(source.blob.data());
    if (source.coder == "TIFF")
    {
        const QString fault = TiffLayoutFault(bytes, source.blob.length());
        if (!fault.isEmpty())
            KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" is damaged: %2.").arg(fileName, fault));
        return fault.isEmpty();
    }
    const char* missing =
        source.coder == "PSD" ? VNImageFilesPsdSections::Shortfall(bytes, source.blob.length()) : nullptr;
    if (!missing)
        return true;
    KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" is cut short or damaged: part of its %2 is missing.")
                                .arg(fileName, QLatin1String(missing)));
    return false;
}

void PingFirstFrame(Magick::Image& image, const Source& source)
{
    SelectFirstFrame(image, source);
    image.ping(source.blob);
}

bool ReadFirstFrame(Magick::Image& image, const Source& source, QString& damage)
{
    // A warning comes once the picture has been read (or pinged) into image.
    const auto warned = [&](const Magick::Exception& warning) {
        if (damage.isEmpty() && IsDamage(warning, image))
            damage = QString::fromUtf8(warning.what());
    };
    if (source.coder == "TIFF")
    {
        const TiffRead taken = ReadTiffPixelsOfLibTiff(image, source, damage, warned);
        if (taken != TiffRead::Declined)
            return taken == TiffRead::Read;
    }
    const auto read = [&] {
        SelectFirstFrame(image, source);
        if (source.coder == "TIFF" && SealedCopyStream::Fits(source.blob.length()))
            ReadFromStream(image, source);
        else
            image.read(source.blob);
    };
    const bool readOk = RunLogged(read, false, warned);
    if (readOk && source.coder == "BMP" && image.isValid() && image.matte() &&
        !VNImageFilesBmpHeader::HasAlpha(static_cast<const unsigned char*>(source.blob.data()), source.blob.length()))
        image.matte(false);
    return readOk;
}

void AllowReducedDecode(Magick::Image& image, const Source& source, size_t leastColumns, size_t leastRows)
{
    // The coder scales by the largest 1/n that keeps both sides at least this
    // large, and libjpeg rounds that scale up to a multiple of 1/8.
    if (source.coder == "JPEG" && leastColumns > 0 && leastRows > 0)
        image.defineValue("jpeg", "size", std::to_string(leastColumns) + "x" + std::to_string(leastRows));
}

bool RunStep(const std::function<void()>& step, bool warningFails)
{
    return RunLogged(step, warningFails, nullptr);
}

bool TakeResourceShortage()
{
    return std::exchange(resourceShortage, false);
}

MagickCore::MagickBooleanType ProgressMonitor(const char*, MagickCore::MagickOffsetType offset,
                                              MagickCore::MagickSizeType extent, void* clientData)
{
    auto* proxy = static_cast<VNProgressProxy*>(clientData);
    if (!proxy)
        return MagickCore::MagickTrue;
    if (proxy->IsCancelled())
        return MagickCore::MagickFalse;
    if (extent != 0)
    {
        // Some ImageMagick operations report from several threads at once.
        static QMutex monitorMutex;
        QMutexLocker locker(&monitorMutex);
        proxy->SetValue(int(qint64(offset) * 100 / qint64(extent)));
    }
    return MagickCore::MagickTrue;
}

void RemoveMonitors(Magick::Image& image)
{
    MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), nullptr, nullptr);
    if (image.isValid())
        MagickCore::SetImageProgressMonitor(image.image(), nullptr, nullptr);
}

bool MoveRowBands(size_t rows, const std::function<size_t(int, size_t, size_t, MagickCore::ExceptionInfo*)>& band,
                  const std::function<bool()>& cancelled, const std::function<void(size_t)>& progress,
                  const char* logSource, const QString& what)
{
    QMutex lock;
    size_t moved = 0;
    bool failed = false;
    progress(0);
    KLParallelFor(int((rows + TileSide - 1) / TileSide), [&](int index) {
        const std::unique_ptr<MagickCore::ExceptionInfo, decltype(&MagickCore::DestroyExceptionInfo)> exception(
            MagickCore::AcquireExceptionInfo(), &MagickCore::DestroyExceptionInfo);
        const size_t first = size_t(index) * TileSide;
        const size_t end = std::min(rows, first + TileSide);
        const size_t stopped = band(index, first, end, exception.get());
        QMutexLocker locker(&lock);
        if (stopped < end && !cancelled())
        {
            KL_LOG_ERROR(logSource, QStringLiteral("%1: row %2: %3")
                                        .arg(what)
                                        .arg(stopped)
                                        .arg(QString::fromUtf8(exception->reason ? exception->reason : "")));
            failed = true;
        }
        moved += end - first;
        progress(moved);
    });
    return !failed;
}

void ConvertRow(const Magick::PixelPacket* pixels, size_t columns, bool matte, unsigned char* out)
{
    const auto& bytes = ByteTable().bytes;
    for (size_t x = 0; x < columns; ++x, out += 4)
    {
        const Magick::PixelPacket& p = pixels[x];
        out[0] = bytes[p.blue];
        out[1] = bytes[p.green];
        out[2] = bytes[p.red];
        out[3] = matte ? (unsigned char)(255 - bytes[p.opacity]) : 255;
    }
}
} // namespace VNImageFilesMagick
