/*
 * Encodes one image for a file name and puts the result in place in two steps. Process chooses an
 * encoder, fills a temporary file beside the target and turns each failure into a status; Commit
 * then replaces the target, provided the status is still 0. The records, options and profile
 * switch must be handed over before Process, because the encoding reads them from the shared
 * private object. PNG and JPEG files may go to encoders of the program's own, and the rest passes
 * through a Magick::Image as pixels, size limit, record and write, in that order. Cancellation is
 * a flag under a lock that both steps poll.
 */
#include "VNImageFilesWriteProcessor.h"

#include "KLLog.h"
#include "KLRGBA32ColorProfileTransform.h"
#include "KLTileLock.h"
#include "VNImageFilesEmbeddedProfile.h"
#include "VNImageFilesJpegEncoder.h"
#include "VNImageFilesMagick.h"
#include "VNImageFilesSRGBProfile.h"
#include "VNImageFilesWriteMagick.h"
#include "VNImageFilesWriteProcessorPrivate.h"
#include "VNImageFilesWriter.h"
#include "VNProgressProxy.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSize>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace
{
// Status 0 means that nothing has gone wrong so far; RunJob passes these numbers on as the
// writer's last error.
constexpr int WriteStatusFailed = 2;
constexpr int WriteStatusCancelled = 4;

// ImageMagick's coders look these defines up while writing, so they have to be set before
// WriteEncoded.
void DefineWriteOption(Magick::Image& magick, const char* format, const char* key, const QString& value)
{
    magick.defineValue(format, key, value.toStdString());
}

// A number outside 0 to 3 falls back to "default", so an odd value in a record still yields a
// name.
const char* DCTMethodName(int method)
{
    switch (method)
    {
    case 0:
        return "islow";
    case 1:
        return "ifast";
    case 2:
        return "float";
    case 3:
        return "fastest";
    default:
        return "default";
    }
}
} // namespace

VNImageFilesWriteProcessor::VNImageFilesWriteProcessor(const QString& fileName, const Image& image,
                                                       VNImageFilesWriter* writer)
    : d(new VNImageFilesWriteProcessorPrivate)
{
    d->fileName = fileName;
    d->image = image;
    d->writer = writer;
}

VNImageFilesWriteProcessor::~VNImageFilesWriteProcessor()
{
    delete d;
}

// The three record setters share formatKind, so the last one called decides which record
// ApplyRecord and HoldsProfile use.
void VNImageFilesWriteProcessor::SetJPEGSettings(const VNJPEGCompressionSettings& settings)
{
    d->jpeg = settings;
    d->formatKind = VNImageFilesWriteProcessorPrivate::JPEGRecord;
}

void VNImageFilesWriteProcessor::SetPNGSettings(const VNPNGCompressionSettings& settings)
{
    d->png = settings;
    d->formatKind = VNImageFilesWriteProcessorPrivate::PNGRecord;
}

void VNImageFilesWriteProcessor::SetTIFFSettings(const VNTIFFCompressionSettings& settings)
{
    d->tiff = settings;
    d->formatKind = VNImageFilesWriteProcessorPrivate::TIFFRecord;
}

// The options are keyed by lower-case suffix, then by option key; FormatOption picks the entry of
// this job's file name.
void VNImageFilesWriteProcessor::SetFormatOptions(const FormatOptions& options)
{
    d->formatOptions = options;
}

void VNImageFilesWriteProcessor::SetConvertUnheldProfile(bool convert)
{
    d->convertUnheldProfile = convert;
}

// Exceptions do not leave this method: they are logged and become the failed status. Without a
// writer it returns before any work, as there is nobody to report progress to.
void VNImageFilesWriteProcessor::Process()
{
    if (!d->writer)
        return;
    // The proxy gets the very lock and flag that Cancel uses, so the encoding loops can poll it
    // for a cancellation made on another thread.
    VNProgressProxy proxy(&d->cancelLock, &d->cancelled);
    // Queued, because the encoding may run on another thread than the writer's: the signals are
    // then delivered by the event loop of the writer's thread.
    QObject::connect(&proxy, &VNProgressProxy::RangeChanged, d->writer, &VNImageFileWriter::WriteProgressRangeChanged,
                     Qt::QueuedConnection);
    QObject::connect(&proxy, &VNProgressProxy::ValueChanged, d->writer, &VNImageFileWriter::WriteProgressChanged,
                     Qt::QueuedConnection);
    QObject::connect(&proxy, &VNProgressProxy::StageChanged, d->writer, &VNImageFileWriter::ProgressStageChanged,
                     Qt::QueuedConnection);
    try
    {
        d->Encode(proxy);
    }
    catch (const std::exception& e)
    {
        // Memory and the tile store give out here.
        KL_LOG_EXCEPTION(VNImageFilesWriteMagick::LogSource, e);
        d->status = WriteStatusFailed;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(VNImageFilesWriteMagick::LogSource);
        d->status = WriteStatusFailed;
    }
    // Checked last so that cancellation wins over the other outcomes. A cancelled encoding can end
    // with status 0, as EncodePng does, or with a failure that the early stop caused.
    if (IsCancelled())
        d->status = WriteStatusCancelled;
    // Without a target, Commit has nothing to put in place and the existing file stays as it was.
    if (d->status != 0)
        d->target.reset();
}

// Call it after Process has returned. It is a step of its own so that a cancellation arriving
// between the end of the encoding and the replacement still keeps the old file.
void VNImageFilesWriteProcessor::Commit()
{
    if (IsCancelled())
        d->status = WriteStatusCancelled;
    if (d->status == 0 && d->target)
    {
        using Result = VNImageFilesSafeFile::Result;
        // The callback lets the replacement itself notice a late cancellation; a result that is
        // neither Failed nor Cancelled leaves the status at 0.
        const Result result = d->target->Commit([this] { return IsCancelled(); });
        if (result == Result::Failed)
            d->status = WriteStatusFailed;
        else if (result == Result::Cancelled)
            d->status = WriteStatusCancelled;
    }
    // Released on every path, so a second call finds no target and replaces nothing.
    d->target.reset();
}

// After Process a 0 only says that the encoding succeeded; the file is in place once Commit has
// left it at 0.
int VNImageFilesWriteProcessor::GetStatus() const
{
    return d->status;
}

bool VNImageFilesWriteProcessor::IsCancelled() const
{
    QReadLocker locker(&d->cancelLock);
    return d->cancelled;
}

// Only raises the flag and returns at once; the work stops when it next polls. Nothing here lowers
// the flag again, so a cancelled job cannot be reused.
void VNImageFilesWriteProcessor::Cancel()
{
    QWriteLocker locker(&d->cancelLock);
    d->cancelled = true;
}

// Refusals come before the target is created, so a job that cannot succeed opens no temporary
// file. Failures found here set the status; exceptions that are not ImageMagick's travel on to
// Process.
void VNImageFilesWriteProcessorPrivate::Encode(VNProgressProxy& proxy)
{
    using namespace VNImageFilesWriteMagick;
    // Only the part after the last dot counts, in any case: "a.b.JPG" is looked up as "jpg".
    const std::string coder = CoderOfSuffix(QFileInfo(fileName).suffix().toLower());
    if (coder.empty())
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("No coder writes \"%1\".").arg(fileName));
        status = WriteStatusFailed;
        return;
    }
    // CopyPixels relies on this check, since it divides by the height when it reports progress.
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0)
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("An empty image is not written to \"%1\".").arg(fileName));
        status = WriteStatusFailed;
        return;
    }
    // Has to precede the choice of encoder, because all the encoders read their pixels from the
    // image that this may rewrite.
    ConvertUnheldProfile();
    // ImageMagick writes into a temporary file beside the target.
    target.reset(new VNImageFilesSafeFile(fileName, LogSource));
    if (!target->Open())
    {
        status = WriteStatusFailed;
        return;
    }
    if (EncodesPngItself(coder))
    {
        EncodePng(proxy);
        return;
    }
    if (EncodesJpegItself(coder))
    {
        EncodeJpeg(proxy);
        return;
    }
    // Destroyed before the proxy that its monitor reports to.
    MonitorTarget monitor;
    monitor.proxy = &proxy;
    try
    {
        Magick::Image magick(Magick::Geometry(size_t(image.GetWidth()), size_t(image.GetHeight()), 0, 0, false, false),
                             Magick::Color());
        // Makes the image the sole owner of its data, since CopyPixels writes through the raw
        // pointer, past Magick++'s own copy on write.
        magick.modifyImage();
        magick.colorSpace(Magick::sRGBColorspace);
        // Eight bits a sample whatever the quantum depth of the build.
        magick.depth(8);
        // JPEG has no alpha channel, so for that coder the transparent pixels are blended over
        // white while they are copied.
        CopyPixels(magick, proxy, coder == "JPEG");
        // Resizing comes before the record, which may turn the pixels into grey or CMYK.
        FitIntoSizeLimit(magick);
        ApplyRecord(magick);
        // Set only now because a resize puts a new underlying image in place, and a monitor
        // attached earlier would not be on the one being written.
        MagickCore::SetImageProgressMonitor(magick.image(), WriteMonitor, &monitor);
        try
        {
            // A warning counts as success: it is logged, and the check of the stream position
            // below decides whether a file came out.
            WriteEncoded(magick, coder, target->Stream());
        }
        catch (const Magick::Warning& warning)
        {
            KL_LOG_ERROR(LogSource, QString::fromUtf8(warning.what()));
        }
        // A position of 0 means an empty file and -1 a failed query; either would otherwise
        // replace the target with nothing usable.
        if (std::ftell(target->Stream()) <= 0)
        {
            KL_LOG_ERROR(LogSource, QStringLiteral("ImageMagick encoded nothing for \"%1\".").arg(fileName));
            status = WriteStatusFailed;
        }
    }
    catch (const Magick::Exception& e)
    {
        KL_LOG_ERROR(LogSource, QString::fromUtf8(e.what()));
        status = WriteStatusFailed;
    }
}

// Writes either straight to the stream or, when ApplyJPEG has defined an extent, by way of a blob
// in memory. Warnings and errors reach the caller from both ways.
void VNImageFilesWriteProcessorPrivate::WriteEncoded(Magick::Image& magick, const std::string& coder, FILE* stream)
{
    // The JPEG coder's search for a quality within a file size writes its
    // trial encodings to the output stream; there the file is encoded in
    // memory first.
    if (!magick.defineValue("jpeg", "extent").empty())
    {
        Magick::Blob encoded;
        const auto put = [&] { std::fwrite(encoded.data(), 1, encoded.length(), stream); };
        try
        {
            magick.write(&encoded, coder);
        }
        catch (const Magick::Warning&)
        {
            // The file is encoded all the same.
            put();
            // Passed on after the bytes are out, so Encode can log the warning and still find a
            // filled stream.
            throw;
        }
        put();
        return;
    }
    // The stream is the file; the name only names the coder.
    MagickCore::SetImageInfoFile(magick.imageInfo(), stream);
    try
    {
        magick.write(coder + ":");
    }
    catch (...)
    {
        // The stream belongs to the target, so the image info must let go of it on the throwing
        // path as well.
        MagickCore::SetImageInfoFile(magick.imageInfo(), nullptr);
        throw;
    }
    MagickCore::SetImageInfoFile(magick.imageInfo(), nullptr);
}

// Fills the pixel cache band by band, where a band is one row of tiles, and throws if the rows
// cannot all be moved. With overWhite the result is marked as having no alpha.
void VNImageFilesWriteProcessorPrivate::CopyPixels(Magick::Image& magick, VNProgressProxy& proxy, bool overWhite)
{
    using VNImageFilesMagick::TileSide;
    const size_t width = size_t(image.GetWidth());
    const size_t height = size_t(image.GetHeight());
    const quint32 across = image.GetTilesAcross();
    // The rows go straight from the tiles into the pixel cache: every band
    // writes through a view of the cache of its own, rows that no other band
    // writes.
    MagickCore::Image* pixelCache = magick.image();
    // The index is the tile row and first its top image row, so y - first is the row inside the
    // tile. The return value is the first row not finished; end means that the band is complete.
    const auto band = [&](int index, size_t first, size_t end, MagickCore::ExceptionInfo* exception) {
        const VNImageFilesMagick::CacheViewPointer view(MagickCore::AcquireAuthenticCacheView(pixelCache, exception),
                                                        &MagickCore::DestroyCacheView);
        // The pointers in bytes come from these locks, so the locks have to live until the last
        // row of the band is copied.
        std::vector<KLTileReadLock> tiles(across);
        std::vector<const unsigned char*> bytes(across, nullptr);
        for (quint32 tx = 0; tx < across; ++tx)
        {
            tiles[tx].Attach(image.GetTile(tx, quint32(index))->constData());
            bytes[tx] = reinterpret_cast<const unsigned char*>(tiles[tx].Data());
            // A tile without data is treated as memory running out, before any row of the band is
            // written.
            if (!bytes[tx])
                throw std::bad_alloc();
        }
        size_t y = first;
        for (; y < end && !proxy.IsCancelled(); ++y)
        {
            // Queueing does not read the old pixels, which is enough because the loop below
            // overwrites the full width of the row.
            Magick::PixelPacket* pixels =
                MagickCore::QueueCacheViewAuthenticPixels(view.get(), 0, ssize_t(y), width, 1, exception);
            if (!pixels)
                break;
            for (quint32 tx = 0; tx < across; ++tx)
            {
                // Four bytes a pixel; the stride is a full tile side even where the image ends
                // inside the tile.
                const unsigned char* row = bytes[tx] + (y - first) * TileSide * 4;
                // The last tile may reach past the right edge. If the side were 256, a width of
                // 600 would give counts of 256, 256 and 600 - 512 = 88.
                const size_t count = std::min(TileSide, width - tx * TileSide);
                if (overWhite)
                    VNImageFilesWriteMagick::FillRowOverWhite(row, count, pixels + tx * TileSide);
                else
                    VNImageFilesWriteMagick::FillRow(row, count, pixels + tx * TileSide);
            }
            // Hands the queued row to the cache. On failure the loop ends before y advances, so
            // the row is not counted as moved.
            if (!MagickCore::SyncCacheViewAuthenticPixels(view.get(), exception))
                break;
        }
        return y;
    };
    // The transfer takes the first 30 points of the progress scale: 500 of 1000 rows give 500 * 30
    // / 1000 = 15. A false result becomes an exception that Encode lets through to Process.
    if (!VNImageFilesMagick::MoveRowBands(
            height, band, [&proxy] { return proxy.IsCancelled(); },
            [&](size_t moved) { proxy.SetValue(int(moved * 30 / height)); }, VNImageFilesWriteMagick::LogSource,
            QStringLiteral("\"%1\" cannot be written").arg(fileName)))
        throw std::runtime_error("the pixels cannot be moved into ImageMagick's pixel cache");
    if (overWhite)
        magick.matte(false);
}

// An unknown suffix or key yields an invalid QVariant, which the callers turn away by testing its
// type.
QVariant VNImageFilesWriteProcessorPrivate::FormatOption(int key) const
{
    return formatOptions.value(QFileInfo(fileName).suffix().toLower()).value(key);
}

// Returns an invalid size when no scaling is needed, so the limit only ever shrinks. A 4000 by
// 3000 image in a 1000 by 1000 box becomes 1000 by 750; an 800 by 600 one gives the invalid size.
// EncodesPngItself also asks this, to leave scaled copies to ImageMagick.
QSize VNImageFilesWriteProcessorPrivate::LimitedSize() const
{
    const QVariant limit = FormatOption(VNImageFilesWriter::MaxImageSize);
    // An option that was never set is a null QVariant, and a value of another type is ignored
    // rather than converted.
    if (limit.userType() != QMetaType::QSize || limit.isNull())
        return QSize();
    const QSize box = limit.toSize();
    const QSize size(image.GetWidth(), image.GetHeight());
    if (box.width() < 1 || box.height() < 1 || (size.width() <= box.width() && size.height() <= box.height()))
        return QSize();
    // A very long side may round the short one to 0: it keeps one pixel.
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void VNImageFilesWriteProcessorPrivate::FitIntoSizeLimit(Magick::Image& magick) const
{
    const QSize fit = LimitedSize();
    if (!fit.isValid())
        return;
    Magick::Geometry geometry(size_t(fit.width()), size_t(fit.height()), 0, 0, false, false);
    // In Magick++ this flag means that the proportions are not kept. LimitedSize has already
    // worked them out, and the exact size must not be fitted a second time.
    geometry.aspect(true);
    magick.resize(geometry);
}

// Without a record nothing is set, and ImageMagick makes its own choices.
void VNImageFilesWriteProcessorPrivate::ApplyRecord(Magick::Image& magick) const
{
    switch (formatKind)
    {
    case JPEGRecord:
        ApplyJPEG(magick);
        break;
    case PNGRecord:
        ApplyPNG(magick);
        break;
    case TIFFRecord:
        ApplyTIFF(magick);
        break;
    default:
        break;
    }
}

void VNImageFilesWriteProcessorPrivate::ApplyJPEG(Magick::Image& magick) const
{
    // A negative quality would turn into a huge number in the unsigned cast, so it is raised to 0
    // first.
    magick.quality(size_t(qMax(0, jpeg.m_quality)));
    if (jpeg.m_progressive)
        magick.interlaceType(Magick::PlaneInterlace);
    DefineWriteOption(magick, "jpeg", "dct-method", QLatin1String(DCTMethodName(jpeg.m_dctMethod)));
    if (jpeg.m_optimizeHuffman)
        DefineWriteOption(magick, "jpeg", "optimize-coding", QStringLiteral("on"));
    // Only a 64-bit integer counts as a limit: 500000 becomes "500000B". Defining the extent also
    // sends WriteEncoded through memory.
    const QVariant extent = FormatOption(VNImageFilesWriter::MaxFileSize);
    if (extent.userType() == QMetaType::LongLong && !extent.isNull())
        DefineWriteOption(magick, "jpeg", "extent", QStringLiteral("%1B").arg(extent.toLongLong()));
    // ImageMagick's coder takes any profile and would count a larger one's
    // markers in a byte that wraps.
    const QByteArray profile = ProfileBytes();
    const QString tooLarge = VNImageFilesJpegEncoder::ProfileTooLarge(profile);
    // Not an ImageMagick exception, so it passes Encode's handler and Process records the failure.
    if (!tooLarge.isEmpty())
        throw std::runtime_error(tooLarge.toStdString());
    EmbedProfile(magick, profile);
    // The coder writes grey pixels as a grey file unless told the type.
    if (!profile.isEmpty() && !GreyFitsProfile())
        magick.type(Magick::TrueColorType);
}

// Handles the PNG files that EncodesPngItself declines. Colour space 0 is grey, 2 is RGB and 3 is
// RGB with alpha; other values leave the form to the coder, except where a profile demands colour.
void VNImageFilesWriteProcessorPrivate::ApplyPNG(Magick::Image& magick) const
{
    DefineWriteOption(magick, "png", "compression-level", QString::number(png.m_compressionLevel));
    magick.interlaceType(png.m_interlace != 0 ? Magick::PNGInterlace : Magick::NoInterlace);
    if (png.m_colorSpace == 0)
        magick.type(Magick::GrayscaleType);
    else if (png.m_colorSpace == 2)
    {
        // Depth and colour type are fixed because the coder may otherwise pick a smaller form,
        // such as a palette or grey, when the pixels allow it.
        DefineWriteOption(magick, "png", "bit-depth", QStringLiteral("8"));
        DefineWriteOption(magick, "png", "color-type", QStringLiteral("2"));
        magick.type(Magick::TrueColorType);
    }
    else if (png.m_colorSpace == 3)
    {
        DefineWriteOption(magick, "png", "bit-depth", QStringLiteral("8"));
        DefineWriteOption(magick, "png", "color-type", QStringLiteral("6"));
    }
    else if (HoldsProfile() && !GreyFitsProfile())
    {
        // Left to choose, the coder writes grey pixels as a grey file, which
        // cannot carry an RGB profile: the profile would be dropped unsaid.
        DefineWriteOption(magick, "png", "color-type", magick.matte() ? QStringLiteral("6") : QStringLiteral("2"));
    }
    if (HoldsProfile())
        EmbedProfile(magick, ProfileBytes());
}

// Compression 1 is RLE and 2 is LZW, anything else is none. Colour space 0 is grey, 1 is RGB with
// alpha and 2 is CMYK with alpha.
void VNImageFilesWriteProcessorPrivate::ApplyTIFF(Magick::Image& magick) const
{
    magick.compressType(tiff.m_compression == 1   ? Magick::RLECompression
                        : tiff.m_compression == 2 ? Magick::LZWCompression
                                                  : Magick::NoCompression);
    if (tiff.m_colorSpace == 0)
        magick.type(Magick::GrayscaleType);
    else if (tiff.m_colorSpace == 1)
        magick.type(Magick::TrueColorMatteType);
    else if (tiff.m_colorSpace == 2)
    {
        // The TIFF coder applies the type of the options again: a colour
        // type would take the pixels back to RGB.
        magick.colorSpace(Magick::CMYKColorspace);
        magick.type(Magick::ColorSeparationMatteType);
    }
    DefineWriteOption(magick, "tiff", "alpha", QStringLiteral("associated"));
    if (HoldsProfile())
    {
        magick.type(Magick::TrueColorMatteType);
        EmbedProfile(magick, ProfileBytes());
    }
}

// Tells whether the chosen form will carry the image's profile. Grey PNG files, grey or CMYK TIFF
// files and files without a record do not; ConvertUnheldProfile steps in for those.
bool VNImageFilesWriteProcessorPrivate::HoldsProfile() const
{
    switch (formatKind)
    {
    case JPEGRecord:
        return true;
    case PNGRecord:
        return png.m_embedICCProfile && png.m_colorSpace != 0;
    case TIFFRecord:
        return tiff.m_embedICCProfile && tiff.m_colorSpace == 1;
    default:
        return false;
    }
}

// Keeps colours right in a file that cannot say which profile they are in. For a grey PNG of an
// image with a wide RGB profile, the pixels are first converted to sRGB. It does nothing if the
// switch is off, the image has no profile or the file will hold it.
void VNImageFilesWriteProcessorPrivate::ConvertUnheldProfile()
{
    const VNCMSProfile profile = image.GetProfile();
    if (!convertUnheldProfile || profile.IsEmpty() || HoldsProfile())
        return;
    // The image shares its tiles with the caller's, and the conversion
    // detaches the ones it writes.
    const VNCMSProfile srgb = VNImageFilesSRGBProfile();
    KLRGBA32ColorProfileTransform(profile, srgb)(image);
    // The profile has to follow the pixels, since later steps ask the image for it.
    image.SetProfile(srgb);
}

// True if a grey file would lose no profile: the image's profile names no colour space, or a grey
// one. Otherwise the callers force a colour form.
bool VNImageFilesWriteProcessorPrivate::GreyFitsProfile() const
{
    const quint32 space = image.GetProfile().GetColorSpace();
    return space == VNCMSProfile::NoColorSpace || space == VNImageFilesEmbeddedProfile::Grey;
}

// Empty bytes embed nothing. Magick::Blob copies its data, so the array need not outlive the call.
void VNImageFilesWriteProcessorPrivate::EmbedProfile(Magick::Image& magick, const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        magick.iccColorProfile(Magick::Blob(bytes.constData(), size_t(bytes.size())));
}

// Empty both for an image without a profile and after a failed serialisation; in the second case
// the file is still written, without a profile, and the log says so.
QByteArray VNImageFilesWriteProcessorPrivate::ProfileBytes() const
{
    const VNCMSProfile profile = image.GetProfile();
    const int size = profile.GetMemSize();
    if (size <= 0)
        return QByteArray();
    QByteArray bytes(size, Qt::Uninitialized);
    // The buffer starts uninitialised, so any other count than the full size would leave stray
    // bytes in the profile.
    if (profile.Save(bytes.data(), size) != size)
    {
        KL_LOG_ERROR(VNImageFilesWriteMagick::LogSource, QStringLiteral("The colour profile cannot be serialised."));
        return QByteArray();
    }
    return bytes;
}
