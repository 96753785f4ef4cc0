#pragma once
// The development of one camera raw file, as the raw converter dialog and the
// camera raw reader drive it: which steps run (mode bits), the development
// parameters, the run itself, and what it yields (the developed image, the
// embedded preview, camera information and white balance presets).
//
// Mode bits: 1 open and unpack (once per file), 2 develop, 4 at half size.
// White balance modes: 0 as shot, 1 automatic, 2 grey card, 3 custom.
// Status codes: 0 no error, 1 cancelled, 16 damaged data, 32 not a supported
// raw file, 64 not enough memory, 128 preview unreadable, 256 unexpected.
// White balance getters answer triples (see VNWhiteBalanceTriple.h); the
// parameters are stored as a VNRAWSettingsRecord.
//
// Process and ReadThumbnail run on pool threads; Cancel and IsCancelled may be
// called from any thread meanwhile, the preset getters during a run that only
// develops; everything else only while no run is under way.

#include "formatpanels_export.h"

#include "KLImage"
#include "VNCMSProfile.h"
#include "VNEXIFElement.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

class FORMATPANELS_EXPORT VNRAWProcessor
{
public:
    VNRAWProcessor();
    VNRAWProcessor(const VNRAWProcessor& other);
    // Copies nothing: the interface has no state.
    VNRAWProcessor& operator=(const VNRAWProcessor& other);
    virtual ~VNRAWProcessor();

    virtual void SetMode(int mode) = 0;
    virtual void Process() = 0;
    virtual void ReadThumbnail() = 0;
    virtual void Cancel() = 0;
    virtual KLImage<KLRGBA32i, 128, 128>& GetImage() = 0;
    virtual const QImage& GetThumbnail() = 0;
    virtual int GetStatus() = 0;
    virtual bool IsCancelled() = 0;
    virtual QString GetVendor() = 0;
    virtual QString GetModel() = 0;
    virtual double GetISO() = 0;
    virtual double GetAperture() = 0;
    virtual double GetShutter() = 0;
    virtual double GetFocalLength() = 0;
    virtual void SetWhiteBalanceMode(int mode) = 0;
    virtual void SetGreyCardRect(const QRect& rect) = 0;
    virtual void SetCustomWhiteBalance(double red, double green, double blue) = 0;
    virtual void SetBrightness(double brightness) = 0;
    virtual void SetGammaPower(double power) = 0;
    virtual void SetGammaSlope(double slope) = 0;
    virtual void SetNoiseReductionEnabled(bool enabled) = 0;
    virtual void SetNoiseThreshold(double threshold) = 0;
    virtual void SetAberrationsEnabled(bool enabled) = 0;
    virtual void SetAberrationRed(double scale) = 0;
    virtual void SetAberrationBlue(double scale) = 0;
    virtual int GetRawWidth() = 0;
    virtual int GetWidth() = 0;
    virtual int GetRawHeight() = 0;
    virtual int GetHeight() = 0;
    virtual int GetScale() = 0;
    virtual bool GetAsShotWhiteBalance(double& red, double& green, double& blue) = 0;
    virtual bool GetDaylightWhiteBalance(double& red, double& green, double& blue) = 0;
    virtual bool GetAppliedWhiteBalance(double& red, double& green, double& blue) = 0;
    virtual int GetBlackLevel() = 0;
    virtual void Reset() = 0;
    virtual void Clear() = 0;
    virtual QByteArray SaveSettings() = 0;
    virtual void RestoreSettings(const QByteArray& settings) = 0;
    virtual QString GetFileName() = 0;
    virtual void SetColorProfile(const VNCMSProfile& profile) = 0;
    virtual void SetExif(const QList<VNEXIFElement>& exif) = 0;
    virtual int GetWhiteBalancePresetCount() = 0;
    virtual QString GetWhiteBalancePresetName(int id) = 0;
    virtual bool GetWhiteBalancePreset(int id, double& red, double& green, double& blue) = 0;
};
