/*
 * Imitates a raw processor with preset values in place of decoding. Process opens the file and
 * develops it according to the mode bits, and Develop picks the multipliers for the white balance
 * mode and makes a uniformly filled image. Failures and cancellation are left in the status, which
 * stays until Reset clears it. Setters only change the settings record, so a new value shows its
 * effect at the next development.
 */
#include "FakeRAWProcessor.h"

#include "VNWhiteBalanceTriple.h"

FakeRAWProcessor::FakeRAWProcessor(const QString& fileName)
    : m_fileName(fileName)
{
}

FakeRAWProcessor::~FakeRAWProcessor() = default;

void FakeRAWProcessor::SetMode(int mode)
{
    m_mode = mode;
}

void FakeRAWProcessor::Process()
{
    // Bit 1 of the mode asks for opening, bit 2 for developing; the initial mode 3 does both. Once
    // unpacked, a further run with mode 3 only develops, and m_opens stays the same until Clear
    // allows another opening.
    if ((m_mode & 1) && !m_unpacked)
    {
        ++m_opens;
        // A failed opening skips the development and leaves the file not unpacked, so the next run
        // tries again.
        if (m_openStatus != 0)
        {
            m_status = m_openStatus;
            return;
        }
        m_unpacked = true;
        m_vendor = m_fileVendor;
        m_model = m_fileModel;
        m_iso = m_fileISO;
        m_aperture = m_fileAperture;
        m_shutter = m_fileShutter;
        m_focalLength = m_fileFocalLength;
        m_presets = m_filePresets;
        // Until a development chooses others, the daylight multipliers count as the applied ones.
        m_appliedMultipliers = m_daylightMultipliers;
    }
    // Developing without a successful opening does nothing: neither the counter nor the status
    // changes.
    if ((m_mode & 2) && m_unpacked)
        Develop();
}

void FakeRAWProcessor::Develop()
{
    // Counts attempts, including those that end cancelled or failed.
    ++m_developments;
    if (m_duringDevelopment)
        m_duringDevelopment(*this);
    // Tested after the hook, so a cancel made inside it takes effect in the same run. Cancellation
    // wins over m_developStatus, and either way the previous image and applied multipliers stay.
    if (IsCancelled())
    {
        m_status = 1;
        return;
    }
    if (m_developStatus != 0)
    {
        m_status = m_developStatus;
        return;
    }
    switch (m_settings.m_whiteBalanceMode)
    {
    case 0:
    {
        double red = 0.0, green = 0.0, blue = 0.0;
        // The result is not needed: a triple out of range is still applied, and zeros remain if
        // neither the recorded nor the daylight multipliers can be normalised.
        GetAsShotWhiteBalance(red, green, blue);
        m_appliedMultipliers = {{red, green, blue}};
        break;
    }
    case 1:
        m_appliedMultipliers = m_automaticMultipliers;
        break;
    case 2:
        m_appliedMultipliers = m_greyCardMultipliers;
        break;
    case 3:
        m_appliedMultipliers = {{m_settings.m_customRed, m_settings.m_customGreen, m_settings.m_customBlue}};
        break;
    default:
        // Other modes keep the multipliers applied before.
        break;
    }
    // Divides rounding up, so an odd size keeps its last row or column: at scale 2, 300 by 201
    // becomes 150 by 101.
    const int scale = GetScale();
    m_image = KLImage<KLRGBA32i, 128, 128>(unsigned((m_width + scale - 1) / scale),
                                            unsigned((m_height + scale - 1) / scale));
    m_image.Fill(m_developedPixel);
    // Remembered with the image, so that GetWidth and GetHeight describe the last development even
    // after the mode has changed.
    m_developedAtHalfSize = scale == 2;
}

void FakeRAWProcessor::ReadThumbnail()
{
    // The thumbnail can only be read before the file is unpacked; later calls leave it and the
    // status as they are.
    if (m_unpacked)
        return;
    if (m_thumbnailStatus != 0)
        m_status = m_thumbnailStatus;
    else
        m_thumbnail = m_fileThumbnail;
}

void FakeRAWProcessor::Cancel()
{
    // The lock lets another thread cancel while a development is running; the other members have
    // no such protection.
    QWriteLocker locker(&m_cancelLock);
    m_cancelled = true;
}

KLImage<KLRGBA32i, 128, 128>& FakeRAWProcessor::GetImage()
{
    return m_image;
}

const QImage& FakeRAWProcessor::GetThumbnail()
{
    return m_thumbnail;
}

int FakeRAWProcessor::GetStatus()
{
    return m_status;
}

bool FakeRAWProcessor::IsCancelled()
{
    QReadLocker locker(&m_cancelLock);
    return m_cancelled;
}

QString FakeRAWProcessor::GetVendor()
{
    return m_vendor;
}

QString FakeRAWProcessor::GetModel()
{
    return m_model;
}

double FakeRAWProcessor::GetISO()
{
    return m_iso;
}

double FakeRAWProcessor::GetAperture()
{
    return m_aperture;
}

double FakeRAWProcessor::GetShutter()
{
    return m_shutter;
}

double FakeRAWProcessor::GetFocalLength()
{
    return m_focalLength;
}

void FakeRAWProcessor::SetWhiteBalanceMode(int mode)
{
    m_settings.m_whiteBalanceMode = mode;
}

void FakeRAWProcessor::SetGreyCardRect(const QRect& rect)
{
    m_settings.m_greyCardRect = rect;
}

void FakeRAWProcessor::SetCustomWhiteBalance(double red, double green, double blue)
{
    m_settings.m_customRed = red;
    m_settings.m_customGreen = green;
    m_settings.m_customBlue = blue;
}

void FakeRAWProcessor::SetBrightness(double brightness)
{
    m_settings.m_brightness = brightness;
}

void FakeRAWProcessor::SetGammaPower(double power)
{
    m_settings.m_gammaPower = power;
}

void FakeRAWProcessor::SetGammaSlope(double slope)
{
    m_settings.m_gammaSlope = slope;
}

void FakeRAWProcessor::SetNoiseReductionEnabled(bool enabled)
{
    m_settings.m_noiseReduction = enabled;
}

void FakeRAWProcessor::SetNoiseThreshold(double threshold)
{
    m_settings.m_noiseThreshold = threshold;
}

void FakeRAWProcessor::SetAberrationsEnabled(bool enabled)
{
    m_settings.m_aberrations = enabled;
}

void FakeRAWProcessor::SetAberrationRed(double scale)
{
    m_settings.m_aberrationRed = scale;
}

void FakeRAWProcessor::SetAberrationBlue(double scale)
{
    m_settings.m_aberrationBlue = scale;
}

int FakeRAWProcessor::GetRawWidth()
{
    return m_rawWidth;
}

int FakeRAWProcessor::GetWidth()
{
    return m_developedAtHalfSize ? (m_width + 1) / 2 : m_width;
}

int FakeRAWProcessor::GetRawHeight()
{
    return m_rawHeight;
}

int FakeRAWProcessor::GetHeight()
{
    return m_developedAtHalfSize ? (m_height + 1) / 2 : m_height;
}

int FakeRAWProcessor::GetScale()
{
    // Follows the current mode at once, unlike the width and height: bit 4 selects half size.
    return (m_mode & 4) ? 2 : 1;
}

bool FakeRAWProcessor::GetAsShotWhiteBalance(double& red, double& green, double& blue)
{
    double r = 0.0, g = 0.0, b = 0.0;
    // If the smallest recorded multiplier is zero or negative, the daylight triple is used in its
    // place.
    if (!VNNormalizeWhiteBalance(m_recordedMultipliers[0], m_recordedMultipliers[1], m_recordedMultipliers[2], r, g, b))
        return GetDaylightWhiteBalance(red, green, blue);
    red = r;
    green = g;
    blue = b;
    // The outputs are set even when this is false: recorded values 12, 2, 2 give 6, 1, 1 and fail
    // because 6 exceeds 5.
    return VNIsWhiteBalanceInRange(r, g, b);
}

bool FakeRAWProcessor::GetDaylightWhiteBalance(double& red, double& green, double& blue)
{
    return VNWhiteBalanceTriple(m_daylightMultipliers[0], m_daylightMultipliers[1], m_daylightMultipliers[2], red,
                                green, blue);
}

bool FakeRAWProcessor::GetAppliedWhiteBalance(double& red, double& green, double& blue)
{
    // Before the first opening the multipliers are all zero, so this returns false and leaves the
    // outputs alone.
    return VNWhiteBalanceTriple(m_appliedMultipliers[0], m_appliedMultipliers[1], m_appliedMultipliers[2], red,
                                green, blue);
}

int FakeRAWProcessor::GetBlackLevel()
{
    return m_blackLevel;
}

// Needed after Cancel, since otherwise every later development ends with status 1. The unpacked
// state, image and settings are kept.
void FakeRAWProcessor::Reset()
{
    ++m_resets;
    m_status = 0;
    QWriteLocker locker(&m_cancelLock);
    m_cancelled = false;
}

void FakeRAWProcessor::Clear()
{
    ++m_clears;
    m_image = KLImage<KLRGBA32i, 128, 128>();
    m_thumbnail = QImage();
    // Makes the next run open the file again. The settings, camera values and presets stay, and
    // the sizes return to full size.
    m_unpacked = false;
    m_developedAtHalfSize = false;
}

QByteArray FakeRAWProcessor::SaveSettings()
{
    return m_settings.Serialize();
}

void FakeRAWProcessor::RestoreSettings(const QByteArray& settings)
{
    // A refused record leaves the current settings in place.
    m_settings.Restore(settings);
}

QString FakeRAWProcessor::GetFileName()
{
    return m_fileName;
}

void FakeRAWProcessor::SetColorProfile(const VNCMSProfile& profile)
{
    m_image.SetProfile(profile);
}

void FakeRAWProcessor::SetExif(const QList<VNEXIFElement>& exif)
{
    m_image.SetExif(exif);
}

int FakeRAWProcessor::GetWhiteBalancePresetCount()
{
    return m_presets.size();
}

QString FakeRAWProcessor::GetWhiteBalancePresetName(int id)
{
    return id >= 0 && id < m_presets.size() ? m_presets[id].name : QString();
}

bool FakeRAWProcessor::GetWhiteBalancePreset(int id, double& red, double& green, double& blue)
{
    if (id < 0 || id >= m_presets.size())
        return false;
    const std::array<double, 3>& m = m_presets[id].multipliers;
    // Presets are normalised but not checked for range: "5500 K" with 4, 2, 3 gives 2, 1, 1.5. The
    // result tells only that the id exists.
    VNNormalizeWhiteBalance(m[0], m[1], m[2], red, green, blue);
    return true;
}
