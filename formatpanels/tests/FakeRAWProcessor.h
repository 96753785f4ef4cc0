#pragma once
// A raw processor without a decoder, for the tests of everything that drives
// one (the raw converter dialog, the camera raw reader). The "file" is what
// the public members below describe; tests set them before a run. Opening
// copies the camera information and presets into view as unpacking would,
// developing fills the image with m_developedPixel at the scale of the mode.

#include "KLImage"
#include "VNRAWProcessor.h"
#include "VNRAWSettingsRecord.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QVector>

#include <array>
#include <functional>

class FakeRAWProcessor : public VNRAWProcessor
{
public:
    struct Preset
    {
        QString name;
        std::array<double, 3> multipliers;
    };

    explicit FakeRAWProcessor(const QString& fileName = QStringLiteral("fake.nef"));
    ~FakeRAWProcessor() override;

    void SetMode(int mode) override;
    void Process() override;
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

    // The current development parameters and mode.
    const VNRAWSettingsRecord& Settings() const { return m_settings; }
    int Mode() const { return m_mode; }
    bool IsUnpacked() const { return m_unpacked; }

    // The file. Sizes are upright; the camera values show once unpacked.
    QString m_fileVendor = QStringLiteral("Fake Camera Co.");
    QString m_fileModel = QStringLiteral("Model 1");
    double m_fileISO = 200.0;
    double m_fileAperture = 5.6;
    double m_fileShutter = 0.004;
    double m_fileFocalLength = 35.0;
    int m_rawWidth = 320;
    int m_rawHeight = 216;
    int m_width = 300;
    int m_height = 201;
    int m_blackLevel = 128;
    QImage m_fileThumbnail;
    // The camera's recorded (as shot) and daylight multipliers, unnormalised.
    std::array<double, 3> m_recordedMultipliers{{2.0, 1.0, 1.5}};
    std::array<double, 3> m_daylightMultipliers{{2.2, 1.0, 1.3}};
    // What the decoder would compute in the automatic and grey card modes.
    std::array<double, 3> m_automaticMultipliers{{1.8, 1.0, 1.6}};
    std::array<double, 3> m_greyCardMultipliers{{1.9, 1.0, 1.4}};
    QVector<Preset> m_filePresets{{QStringLiteral("Daylight"), {{2.2, 1.0, 1.3}}},
                                  {QStringLiteral("5500 K"), {{4.0, 2.0, 3.0}}}};
    KLRGBA32i m_developedPixel{0xff405060u};

    // Outcomes: the status that opening, developing or reading the preview
    // ends with (0 succeeds).
    int m_openStatus = 0;
    int m_developStatus = 0;
    int m_thumbnailStatus = 0;
    // Runs inside every development, before the image is made; a test may
    // wait or cancel there. A development cancelled by then ends with 1.
    std::function<void(FakeRAWProcessor&)> m_duringDevelopment;

    // What happened.
    int m_opens = 0;
    int m_developments = 0;
    int m_resets = 0;
    int m_clears = 0;

private:
    void Develop();

    QString m_fileName;
    VNRAWSettingsRecord m_settings;
    int m_mode = 3;
    int m_status = 0;
    QReadWriteLock m_cancelLock;
    bool m_cancelled = false;
    bool m_unpacked = false;
    bool m_developedAtHalfSize = false;
    QString m_vendor = QStringLiteral("Unknown");
    QString m_model = QStringLiteral("Unknown");
    double m_iso = 0.0;
    double m_aperture = 0.0;
    double m_shutter = 0.0;
    double m_focalLength = 0.0;
    QVector<Preset> m_presets;
    std::array<double, 3> m_appliedMultipliers{{0.0, 0.0, 0.0}};
    KLImage<KLRGBA32i, 128, 128> m_image;
    QImage m_thumbnail;
};
