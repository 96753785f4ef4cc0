#pragma once
// Camera raw development through LibRaw: the one raw processor of the plug-in,
// and the two reads that serve the raw reader without a development, the EXIF
// list and the image size. The reads use LibRaw decoders of their own, so
// they may run beside any development.

#include "VNEXIFElement.h"
#include "VNRAWProcessor.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>

class QObject;
class VNImageFilesRAWReadProcessorPrivate;

class VNImageFilesRAWReadProcessor : public VNRAWProcessor
{
public:
    // The owner (the reader) receives the progress signals; without one,
    // Process and ReadThumbnail do nothing.
    VNImageFilesRAWReadProcessor(const QString& fileName, QObject* owner);
    ~VNImageFilesRAWReadProcessor() override;
    VNImageFilesRAWReadProcessor(const VNImageFilesRAWReadProcessor&) = delete;
    VNImageFilesRAWReadProcessor& operator=(const VNImageFilesRAWReadProcessor&) = delete;

    void SetMode(int mode) override;
    void Process() override;
    // A JPEG preview is checked and decoded as the general reader checks and
    // decodes a file's preview: status 8 when its header claims more than a
    // document holds, 16 when it decodes only in part.
    void ReadThumbnail() override;
    void Cancel() override;
    KLImage<KLRGBA32i, 128, 128>& GetImage() override;
    const QImage& GetThumbnail() override;
    int GetStatus() override;
    bool IsCancelled() override;
    QString GetVendor() override;
    QString GetModel() override;
    double GetISO() override;
    double GetAperture() override;
    double GetShutter() override;
    double GetFocalLength() override;
    void SetWhiteBalanceMode(int mode) override;
    void SetGreyCardRect(const QRect& rect) override;
    void SetCustomWhiteBalance(double red, double green, double blue) override;
    void SetBrightness(double brightness) override;
    void SetGammaPower(double power) override;
    void SetGammaSlope(double slope) override;
    void SetNoiseReductionEnabled(bool enabled) override;
    void SetNoiseThreshold(double threshold) override;
    void SetAberrationsEnabled(bool enabled) override;
    void SetAberrationRed(double scale) override;
    void SetAberrationBlue(double scale) override;
    int GetRawWidth() override;
    int GetWidth() override;
    int GetRawHeight() override;
    int GetHeight() override;
    int GetScale() override;
    bool GetAsShotWhiteBalance(double& red, double& green, double& blue) override;
    bool GetDaylightWhiteBalance(double& red, double& green, double& blue) override;
    bool GetAppliedWhiteBalance(double& red, double& green, double& blue) override;
    int GetBlackLevel() override;
    void Reset() override;
    void Clear() override;
    QByteArray SaveSettings() override;
    void RestoreSettings(const QByteArray& settings) override;
    QString GetFileName() override;
    void SetColorProfile(const VNCMSProfile& profile) override;
    void SetExif(const QList<VNEXIFElement>& exif) override;
    int GetWhiteBalancePresetCount() override;
    QString GetWhiteBalancePresetName(int id) override;
    bool GetWhiteBalancePreset(int id, double& red, double& green, double& blue) override;

private:
    VNImageFilesRAWReadProcessorPrivate* const d;
};

// The EXIF list of the raw file's JPEG preview; empty when the file cannot be
// opened, has no JPEG preview or the preview has no EXIF data.
QList<VNEXIFElement> ReadRawExif(const QString& fileName);
// The picture's size in the sensor's orientation (not swapped for a camera
// turned a quarter turn); (-1, -1) when the file cannot be opened.
QSize ReadRawImageSize(const QString& fileName);
