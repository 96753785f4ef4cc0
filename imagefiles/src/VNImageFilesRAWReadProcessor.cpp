/*
 * Drives LibRaw over a single raw file: opens and unpacks it, develops it into a tiled image, or
 * takes out its embedded preview. Mode bits choose which steps Process() runs, and the decoder
 * keeps its unpacked data between calls, so a later call can develop again with other settings.
 * Failures end up in a status, 0 meaning success, which stays until Reset() clears it. The cancel
 * flag is shared with other threads under its own lock and is polled from LibRaw's progress
 * callback. Two free functions at the end probe a file for EXIF and size with a decoder of their
 * own.
 */
#include "VNImageFilesRAWReadProcessor.h"

#include "KLLog.h"
#include "VNImageFilesMagick.h"
#include "VNImageFilesOrientation.h"
#include "VNImageFilesRAWPixels.h"
#include "VNImageFilesRAWReadProcessorPrivate.h"
#include "VNImageFilesReadProcessor.h"
#include "VNImageFilesReadProcessorPrivate.h"
#include "VNProgressProxy.h"
#include "VNWhiteBalanceTriple.h"

#include <QtCore/QCoreApplication>

#include <Magick++.h>

#include <algorithm>
#include <new>

namespace
{
// Files up to these sizes go through LibRaw's buffered stream, larger ones
// through its big-file stream.
const INT64 RawDevelopBufferLimit = 314572800;
// 250 MiB, against the 300 MiB above; it applies to the two probing functions at the end, not to
// the processor.
const INT64 RawProbeBufferLimit = 262144000;

// The status takes one of these values at a time; they are assigned, not combined as flags.
constexpr int RawStatusCancelled = 1;
constexpr int RawStatusDamaged = 16;
constexpr int RawStatusNoMemory = 64;
constexpr int RawStatusPreview = 128;
constexpr int RawStatusUnexpected = 256;

// LibRaw's progress callback; its data is the running job's proxy.
int RawProgressCallback(void* data, LibRaw_progress stage, int iteration, int expected)
{
    // The data is null once a run's scope has ended and during ReadRawExif(); returning 0 lets
    // LibRaw carry on.
    VNProgressProxy* proxy = static_cast<VNProgressProxy*>(data);
    if (!proxy)
        return 0;
    // A nonzero return makes LibRaw abandon the current call with LIBRAW_CANCELLED_BY_CALLBACK,
    // which DevelopRaw() turns into the cancelled status.
    if (proxy->IsCancelled())
        return 1;
    if (stage == LIBRAW_PROGRESS_LOAD_RAW)
        proxy->SetStage(QCoreApplication::translate("VNImageFilesRAWReadProcessor", "Reading..."), 0);
    else
        proxy->SetStage(QCoreApplication::translate("VNImageFilesRAWReadProcessor", "Processing..."), 1);
    // Each LibRaw stage counts by its own expected total, so the range is set anew before the
    // value.
    proxy->SetRange(0, expected);
    proxy->SetValue(iteration);
    return 0;
}

// The proxy of one run, forwarding to the owner's progress signals, and
// LibRaw's callback pointing at it for as long as the run lasts.
class RawProgressScope
{
public:
    // The proxy is given the addresses of the job's lock and flag, so a Cancel() from another
    // thread is seen in mid-run. The job must therefore outlive this scope.
    explicit RawProgressScope(VNImageFilesRAWReadProcessorPrivate& job)
        : m_decoder(*job.decoder)
        , m_proxy(&job.cancelLock, &job.cancelled)
    {
        m_proxy.ConnectToReader(job.owner);
        m_decoder.set_progress_handler(RawProgressCallback, &m_proxy);
    }
    // The destructor body runs before m_proxy is destroyed, so the decoder, which lives on after
    // the run, is not left with a pointer to a dead proxy.
    ~RawProgressScope() { m_decoder.set_progress_handler(RawProgressCallback, nullptr); }
    // A copy's destructor would detach the handler while the original run still needs it.
    RawProgressScope(const RawProgressScope&) = delete;
    RawProgressScope& operator=(const RawProgressScope&) = delete;

    VNProgressProxy& Proxy() { return m_proxy; }

private:
    LibRaw& m_decoder;
    VNProgressProxy m_proxy;
};

// The smallest of three multipliers and the three normalised by it; false
// when the smallest is 0.
bool RawNormalize(const float values[3], double& red, double& green, double& blue)
{
    // For 512, 256 and 384 the smallest is 256 and the results are 2.0, 1.0 and 1.5. On failure
    // the outputs stay unwritten.
    const double smallest = std::min({double(values[0]), double(values[1]), double(values[2])});
    if (smallest == 0.0)
        return false;
    red = values[0] / smallest;
    green = values[1] / smallest;
    blue = values[2] / smallest;
    return true;
}
} // namespace

// The model is initialised from the member vendor, so the class must declare vendor ahead of
// model. Both keep this placeholder until an unpack succeeds.
VNImageFilesRAWReadProcessorPrivate::VNImageFilesRAWReadProcessorPrivate(const QString& fileName, QObject* owner)
    : owner(owner)
    , fileName(fileName)
    , vendor(QCoreApplication::translate("VNImageFilesRAWReadProcessor", "Unknown"))
    , model(vendor)
{
}

// LibRaw sets this bit when the raw data is loaded and recycle() clears it, so the answer follows
// the decoder itself and needs no flag kept in step.
bool VNImageFilesRAWReadProcessorPrivate::IsUnpacked() const
{
    return decoder->imgdata.progress_flags & LIBRAW_PROGRESS_LOAD_RAW;
}

bool VNImageFilesRAWReadProcessorPrivate::IsCancelled()
{
    // Cancel() may write the flag from another thread while a run reads it here.
    QReadLocker locker(&cancelLock);
    return cancelled;
}

// Can be called again at little cost: an opened file is not reopened and unpacked data is not read
// twice. The first failure sets the status and ends the method.
void VNImageFilesRAWReadProcessorPrivate::OpenAndUnpackRaw()
{
    // Zero progress flags mean that nothing has been opened since the decoder was created or last
    // recycled.
    if (decoder->imgdata.progress_flags == 0)
    {
        const int result = decoder->OpenFile(fileName, RawDevelopBufferLimit);
        if (result != LIBRAW_SUCCESS)
        {
            status = VNImageFilesRAW::OpenStatus(result);
            return;
        }
    }
    // The camera details below were already gathered by the call that unpacked the data.
    if (IsUnpacked())
        return;
    const int result = decoder->unpack();
    if (result != LIBRAW_SUCCESS)
    {
        VNImageFilesRAW::LogResult(result);
        status = VNImageFilesRAW::UnpackStatus(result);
        return;
    }
    // These are copies, so the camera names and exposure values can still be read after Clear()
    // has recycled the decoder.
    vendor = QString::fromLatin1(decoder->imgdata.idata.make);
    model = QString::fromLatin1(decoder->imgdata.idata.model);
    iso = decoder->imgdata.other.iso_speed;
    aperture = decoder->imgdata.other.aperture;
    shutter = decoder->imgdata.other.shutter;
    focalLength = decoder->imgdata.other.focal_len;
    presets = VNImageFilesRAW::BuildPresets(decoder->imgdata.color);
}

// Develops the unpacked data with the current settings and replaces the image only on success. It
// leaves the raw data in the decoder, so it can run again after a change of settings.
void VNImageFilesRAWReadProcessorPrivate::DevelopRaw(const VNImageFilesRAW::Multipliers& asShot)
{
    // When unpacking failed, the status already holds the reason and must not be overwritten.
    if (!IsUnpacked())
        return;
    // The grey card box counts in the visible picture as unpacked, whatever
    // size the last development left in the current sizes.
    const libraw_image_sizes_t& visible = decoder->imgdata.rawdata.sizes;
    VNImageFilesRAW::FillOutputParameters(decoder->imgdata.params, settings, mode, asShot, visible.flip,
                                          visible.width, visible.height);
    int result = decoder->dcraw_process();
    if (result != LIBRAW_SUCCESS)
    {
        VNImageFilesRAW::LogResult(result);
        status = result == LIBRAW_CANCELLED_BY_CALLBACK ? RawStatusCancelled : RawStatusUnexpected;
        return;
    }
    // The next call reports its error through this variable, so it starts from success; the null
    // pointer and the code are both checked.
    result = LIBRAW_SUCCESS;
    libraw_processed_image_t* memory = decoder->dcraw_make_mem_image(&result);
    if (!memory || result != LIBRAW_SUCCESS)
    {
        VNImageFilesRAW::LogResult(result);
        // This early return skips the release at the end of the method, so the buffer is released
        // here as well.
        LibRaw::dcraw_clear_mem(memory);
        status = result == LIBRAW_CANCELLED_BY_CALLBACK ? RawStatusCancelled : RawStatusDamaged;
        return;
    }
    // LibRaw's buffer has no owning object. Exceptions are caught here so that control still
    // reaches the release below.
    try
    {
        // Filled apart from the member, so a conversion that fails halfway leaves the previous
        // image in place.
        KLImage<KLRGBA32i, 128, 128> developed;
        if (VNImageFilesRAW::ConvertMemoryImage(*memory, developed))
            image = developed;
        else
        {
            KL_LOG_ERROR(VNImageFilesRAW::LogSource, QStringLiteral("The developed raw picture has an unknown shape."));
            status = RawStatusDamaged;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Handled ahead of std::exception, its base class, so that a memory shortage keeps a
        // status of its own.
        KL_LOG_ERROR(VNImageFilesRAW::LogSource, QStringLiteral("Not enough memory for the developed raw picture."));
        status = RawStatusNoMemory;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(VNImageFilesRAW::LogSource, e);
        status = RawStatusUnexpected;
    }
    LibRaw::dcraw_clear_mem(memory);
}

VNImageFilesRAWReadProcessor::VNImageFilesRAWReadProcessor(const QString& fileName, QObject* owner)
    : d(new VNImageFilesRAWReadProcessorPrivate(fileName, owner))
{
}

VNImageFilesRAWReadProcessor::~VNImageFilesRAWReadProcessor()
{
    delete d;
}

// Bit 1 opens and unpacks, bit 2 develops and bit 4 asks for half size: 3 is a full development, 7
// the same at half size, and 2 develops again what is already unpacked.
void VNImageFilesRAWReadProcessor::SetMode(int mode)
{
    d->mode = mode;
}

void VNImageFilesRAWReadProcessor::Process()
{
    // Without an owner to report to nothing runs, and the status keeps its earlier value.
    if (!d->owner)
        return;
    // Spans both steps, so progress and cancellation work while unpacking as well as while
    // developing.
    const RawProgressScope progress(*d);
    if (d->mode & 1)
        d->OpenAndUnpackRaw();
    if (d->mode & 2)
    {
        // Zeros leave LibRaw's own multipliers when the file has none.
        VNImageFilesRAW::Multipliers asShot{{0.0, 0.0, 0.0}};
        // Has to follow the unpacking step, since the multipliers come from the opened file. The
        // return value is not needed: multipliers out of range are still written, and the zeros
        // remain only when the decoder has neither set.
        GetAsShotWhiteBalance(asShot[0], asShot[1], asShot[2]);
        d->DevelopRaw(asShot);
    }
}

void VNImageFilesRAWReadProcessor::ReadThumbnail()
{
    if (!d->owner)
        return;
    // Not const, unlike in Process(), because the conversion below needs the proxy through the
    // non-const Proxy().
    RawProgressScope progress(*d);
    if (d->decoder->imgdata.progress_flags == 0)
    {
        const int result = d->decoder->OpenFile(d->fileName, RawDevelopBufferLimit);
        if (result != LIBRAW_SUCCESS)
        {
            d->status = VNImageFilesRAW::PreviewOpenStatus(result);
            return;
        }
    }
    // With the raw data already unpacked no preview is taken; thumbnail and status stay as they
    // are.
    if (d->IsUnpacked())
        return;
    if (d->decoder->UnpackPreview() != LIBRAW_SUCCESS)
    {
        d->status = RawStatusPreview;
        return;
    }
    d->status = VNImageFilesRAW::ConvertPreview(d->decoder->imgdata.thumbnail, d->fileName, progress.Proxy(),
                                                d->thumbnail);
}

// Only raises the flag and returns at once; the run stops when LibRaw next calls back. The flag
// stays up until Reset().
void VNImageFilesRAWReadProcessor::Cancel()
{
    QWriteLocker locker(&d->cancelLock);
    d->cancelled = true;
}

// A reference to the processor's own image, whose content Clear() and the next development
// replace; copy it to keep it.
KLImage<KLRGBA32i, 128, 128>& VNImageFilesRAWReadProcessor::GetImage()
{
    return d->image;
}

const QImage& VNImageFilesRAWReadProcessor::GetThumbnail()
{
    return d->thumbnail;
}

int VNImageFilesRAWReadProcessor::GetStatus()
{
    return d->status;
}

bool VNImageFilesRAWReadProcessor::IsCancelled()
{
    return d->IsCancelled();
}

QString VNImageFilesRAWReadProcessor::GetVendor()
{
    return d->vendor;
}

QString VNImageFilesRAWReadProcessor::GetModel()
{
    return d->model;
}

double VNImageFilesRAWReadProcessor::GetISO()
{
    return d->iso;
}

double VNImageFilesRAWReadProcessor::GetAperture()
{
    return d->aperture;
}

double VNImageFilesRAWReadProcessor::GetShutter()
{
    return d->shutter;
}

double VNImageFilesRAWReadProcessor::GetFocalLength()
{
    return d->focalLength;
}

// This setter and those below only store values. They take effect at the next development, when
// DevelopRaw() turns the settings into LibRaw's parameters.
void VNImageFilesRAWReadProcessor::SetWhiteBalanceMode(int mode)
{
    d->settings.m_whiteBalanceMode = mode;
}

void VNImageFilesRAWReadProcessor::SetGreyCardRect(const QRect& rect)
{
    d->settings.m_greyCardRect = rect;
}

void VNImageFilesRAWReadProcessor::SetCustomWhiteBalance(double red, double green, double blue)
{
    d->settings.m_customRed = red;
    d->settings.m_customGreen = green;
    d->settings.m_customBlue = blue;
}

void VNImageFilesRAWReadProcessor::SetBrightness(double brightness)
{
    d->settings.m_brightness = brightness;
}

void VNImageFilesRAWReadProcessor::SetGammaPower(double power)
{
    d->settings.m_gammaPower = power;
}

void VNImageFilesRAWReadProcessor::SetGammaSlope(double slope)
{
    d->settings.m_gammaSlope = slope;
}

void VNImageFilesRAWReadProcessor::SetNoiseReductionEnabled(bool enabled)
{
    d->settings.m_noiseReduction = enabled;
}

void VNImageFilesRAWReadProcessor::SetNoiseThreshold(double threshold)
{
    d->settings.m_noiseThreshold = threshold;
}

void VNImageFilesRAWReadProcessor::SetAberrationsEnabled(bool enabled)
{
    d->settings.m_aberrations = enabled;
}

void VNImageFilesRAWReadProcessor::SetAberrationRed(double scale)
{
    d->settings.m_aberrationRed = scale;
}

void VNImageFilesRAWReadProcessor::SetAberrationBlue(double scale)
{
    d->settings.m_aberrationBlue = scale;
}

namespace
{
// LibRaw's flip codes 5 and 6 are the quarter turns, which swap the sides; a half turn, 3, keeps
// them. A 6000 x 4000 picture with flip 6 is reported as 4000 wide and 6000 high.
bool RawTurnedQuarter(const libraw_image_sizes_t& sizes)
{
    return sizes.flip == 5 || sizes.flip == 6;
}
} // namespace

// The raw sizes cover the whole sensor area with its masked borders, while GetWidth() and
// GetHeight() cover the visible picture.
int VNImageFilesRAWReadProcessor::GetRawWidth()
{
    const libraw_image_sizes_t& sizes = d->decoder->imgdata.sizes;
    return RawTurnedQuarter(sizes) ? sizes.raw_height : sizes.raw_width;
}

int VNImageFilesRAWReadProcessor::GetWidth()
{
    const libraw_image_sizes_t& sizes = d->decoder->imgdata.sizes;
    return RawTurnedQuarter(sizes) ? sizes.height : sizes.width;
}

int VNImageFilesRAWReadProcessor::GetRawHeight()
{
    const libraw_image_sizes_t& sizes = d->decoder->imgdata.sizes;
    return RawTurnedQuarter(sizes) ? sizes.raw_width : sizes.raw_height;
}

int VNImageFilesRAWReadProcessor::GetHeight()
{
    const libraw_image_sizes_t& sizes = d->decoder->imgdata.sizes;
    return RawTurnedQuarter(sizes) ? sizes.width : sizes.height;
}

// Mode 7 gives 2, mode 3 gives 1; it reflects the requested mode, not a finished development.
int VNImageFilesRAWReadProcessor::GetScale()
{
    return (d->mode & 4) ? 2 : 1;
}

// Falls back to the daylight multipliers when the file states none. False does not mean that
// nothing was written: multipliers out of range are stored too, and the outputs stay untouched
// only when both sets have a zero.
bool VNImageFilesRAWReadProcessor::GetAsShotWhiteBalance(double& red, double& green, double& blue)
{
    double r, g, b;
    if (!RawNormalize(d->decoder->imgdata.color.cam_mul, r, g, b))
        return GetDaylightWhiteBalance(red, green, blue);
    red = r;
    green = g;
    blue = b;
    return VNIsWhiteBalanceInRange(r, g, b);
}

bool VNImageFilesRAWReadProcessor::GetDaylightWhiteBalance(double& red, double& green, double& blue)
{
    double r, g, b;
    if (!RawNormalize(d->decoder->imgdata.color.pre_mul, r, g, b))
        return false;
    red = r;
    green = g;
    blue = b;
    return VNIsWhiteBalanceInRange(r, g, b);
}

// LibRaw's scaling step leaves the multipliers it used in pre_mul, so after a development the
// daylight reading yields the applied ones.
bool VNImageFilesRAWReadProcessor::GetAppliedWhiteBalance(double& red, double& green, double& blue)
{
    return GetDaylightWhiteBalance(red, green, blue);
}

int VNImageFilesRAWReadProcessor::GetBlackLevel()
{
    return int(d->decoder->imgdata.color.black);
}

// Process() does not clear an old status or cancel flag, so a processor that is to run again needs
// this first. Settings, image and decoder are kept.
void VNImageFilesRAWReadProcessor::Reset()
{
    d->status = 0;
    QWriteLocker locker(&d->cancelLock);
    d->cancelled = false;
}

// Recycling zeroes the progress flags, so the next run opens and unpacks the file afresh.
// Settings, camera details and presets survive.
void VNImageFilesRAWReadProcessor::Clear()
{
    d->image = KLImage<KLRGBA32i, 128, 128>();
    d->thumbnail = QImage();
    d->decoder->recycle();
}

QByteArray VNImageFilesRAWReadProcessor::SaveSettings()
{
    return d->settings.Serialize();
}

void VNImageFilesRAWReadProcessor::RestoreSettings(const QByteArray& settings)
{
    d->settings.Restore(settings);
}

QString VNImageFilesRAWReadProcessor::GetFileName()
{
    return d->fileName;
}

// Stored in the image itself, as is the EXIF below. Development and Clear() replace that image, so
// set both after the last run.
void VNImageFilesRAWReadProcessor::SetColorProfile(const VNCMSProfile& profile)
{
    d->image.SetProfile(profile);
}

void VNImageFilesRAWReadProcessor::SetExif(const QList<VNEXIFElement>& exif)
{
    d->image.SetExif(exif);
}

int VNImageFilesRAWReadProcessor::GetWhiteBalancePresetCount()
{
    return d->presets.names.size();
}

QString VNImageFilesRAWReadProcessor::GetWhiteBalancePresetName(int id)
{
    return d->presets.names.value(id);
}

// An id without multipliers returns false and leaves the outputs untouched.
bool VNImageFilesRAWReadProcessor::GetWhiteBalancePreset(int id, double& red, double& green, double& blue)
{
    const auto it = d->presets.multipliers.constFind(id);
    if (it == d->presets.multipliers.constEnd())
        return false;
    red = (*it)[0];
    green = (*it)[1];
    blue = (*it)[2];
    return true;
}

// Gets the EXIF from the header of the embedded JPEG preview. Whatever goes wrong, the result is
// an empty list, so missing metadata does not fail a read.
QList<VNEXIFElement> ReadRawExif(const QString& fileName)
{
    const VNImageFilesRAWLentDecoder decoder;
    // With null data the callback returns at once, so this probe shows no progress and is not
    // cancelled through it.
    decoder->set_progress_handler(RawProgressCallback, nullptr);
    if (decoder->OpenFile(fileName, RawProbeBufferLimit) != LIBRAW_SUCCESS ||
        decoder->UnpackPreview() != LIBRAW_SUCCESS)
        return {};
    const libraw_thumbnail_t& preview = decoder->imgdata.thumbnail;
    // A preview may also be a plain bitmap, which has no JPEG header. The bytes are examined as
    // well as the declared format, because the source below is labelled as JPEG.
    if (preview.tformat != LIBRAW_THUMBNAIL_JPEG || !preview.thumb || preview.tlength == 0 ||
        VNImageFilesMagick::CoderOf(preview.thumb, preview.tlength) != "JPEG")
        return {};
    try
    {
        VNImageFilesMagick::Source source;
        source.blob.update(preview.thumb, preview.tlength);
        source.coder = "JPEG";
        // The header carries the EXIF block: the preview is checked as the
        // general reader checks a file, and pinged, never decoded.
        Magick::Image image;
        QSize size;
        if (VNImageFilesRead::PingWithinLargest(fileName, source, image, size) != 0)
            return {};
        // The preview's Orientation tells how to turn the preview; the
        // decoded picture comes already turned by the raw's own flip.
        QList<VNEXIFElement> exif = ExtractExif(image);
        VNImageFilesOrientation::MarkUpright(exif);
        return exif;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(VNImageFilesRAW::LogSource, e);
    }
    return {};
}

// Opening alone fills in the sizes, so nothing is unpacked. A file that cannot be opened gives an
// invalid size.
QSize ReadRawImageSize(const QString& fileName)
{
    const VNImageFilesRAWLentDecoder decoder;
    if (decoder->OpenFile(fileName, RawProbeBufferLimit) != LIBRAW_SUCCESS)
        return QSize(-1, -1);
    return QSize(decoder->imgdata.sizes.iwidth, decoder->imgdata.sizes.iheight);
}
