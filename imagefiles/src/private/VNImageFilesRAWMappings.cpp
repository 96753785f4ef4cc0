/*
 * Translates between this program's raw settings and LibRaw's numbers. FillOutputParameters writes
 * the settings into LibRaw's parameters and uses FillGreyBox to place the grey card; BuildPresets
 * lists the white balances held in a file's colour data, named by LightSourceName. The status
 * functions turn a LibRaw result into a status number according to the step that failed. No state
 * is kept between calls.
 */
#include "VNImageFilesRAWMappings.h"

#include "VNRAWSettingsRecord.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace VNImageFilesRAW
{
namespace
{
constexpr int RawStatusDamaged = 16;
constexpr int RawStatusUnsupported = 32;
constexpr int RawStatusNoMemory = 64;
constexpr int RawStatusPreview = 128;
constexpr int RawStatusUnexpected = 256;

// The box that covers the whole picture.
void RawWholeBox(unsigned box[4])
{
    // These are LibRaw's own defaults: a start at 0, 0 with the largest width and height, which
    // the picture's edges cut short.
    box[0] = 0;
    box[1] = 0;
    box[2] = 0xffffffffu;
    box[3] = 0xffffffffu;
}

void RawSetUserMultipliers(libraw_output_params_t& params, double red, double green, double blue)
{
    params.user_mul[0] = float(red);
    params.user_mul[1] = float(green);
    params.user_mul[2] = float(blue);
    // The fourth factor belongs to the second green of the sensor's pattern, so both greens are
    // scaled alike.
    params.user_mul[3] = float(green);
}

void RawAddPreset(Presets& presets, const QString& name, double red, double green, double blue)
{
    // Dividing by the smallest makes it 1 and keeps the ratios: 512, 256, 384 becomes 2, 1, 1.5.
    // No factor may be zero; BuildPresets filters such rows out first.
    const double smallest = std::min({red, green, blue});
    // The count so far is the next id, so ids run from 0 in the order of adding, and a name and
    // its multipliers share one key.
    const int id = presets.names.size();
    presets.names.insert(id, name);
    presets.multipliers.insert(id, Multipliers{{red / smallest, green / smallest, blue / smallest}});
}
} // namespace

// Turns a rectangle on the upright picture into a start and size on the unturned one, whose sides
// are width and height. With flip 6 and height 3000, columns 100 to 199 and rows 50 to 89 give
// left 50, top 3000 - 199 - 1 = 2800, across 40, down 100.
void FillGreyBox(unsigned box[4], const QRect& rect, int flip, int width, int height)
{
    // QRect's right and bottom are inclusive, hence the + 1 in each size below.
    const qint64 x1 = rect.left(), y1 = rect.top(), x2 = rect.right(), y2 = rect.bottom();
    qint64 left, top, across, down;
    switch (flip)
    {
    case 0:
        left = x1, top = y1, across = x2 - x1 + 1, down = y2 - y1 + 1;
        break;
    case 3:
        left = width - x2 - 1, top = height - y2 - 1, across = x2 - x1 + 1, down = y2 - y1 + 1;
        break;
    case 5:
        left = width - y2 - 1, top = x1, across = y2 - y1 + 1, down = x2 - x1 + 1;
        break;
    case 6:
        left = y1, top = height - x2 - 1, across = y2 - y1 + 1, down = x2 - x1 + 1;
        break;
    default:
        // Any other flip leaves the box as it was.
        return;
    }
    box[0] = unsigned(left);
    box[1] = unsigned(top);
    box[2] = unsigned(across);
    box[3] = unsigned(down);
}

void FillOutputParameters(libraw_output_params_t& params, const VNRAWSettingsRecord& settings, int mode,
                          const Multipliers& asShot, int flip, int width, int height)
{
    // Only the bit of value 4 matters here: mode 5 develops at half size, mode 3 does not.
    params.half_size = (mode & 4) ? 1 : 0;
    params.bright = float(settings.m_brightness);
    // LibRaw takes the inverse of the power, so 2.5 is passed as 0.4.
    params.gamm[0] = 1.0 / settings.m_gammaPower;
    params.gamm[1] = settings.m_gammaSlope;
    // A threshold of 0 switches LibRaw's noise reduction off.
    params.threshold = settings.m_noiseReduction ? float(settings.m_noiseThreshold) : 0.0f;
    // This LibRaw has no switch for the correction: it scales whenever a
    // factor differs from 1, so the factors are 1 while it is off.
    params.aber[0] = settings.m_aberrations ? double(float(settings.m_aberrationRed)) : 1.0;
    params.aber[2] = settings.m_aberrations ? double(float(settings.m_aberrationBlue)) : 1.0;
    // 1 is LibRaw's number for sRGB.
    params.output_color = 1;

    // Modes 0 to 3 each write the multipliers and both switches, even those they do not use, so
    // nothing of an earlier mode lingers in the same params. Another mode changes none of them.
    switch (settings.m_whiteBalanceMode)
    {
    case 0:
        RawSetUserMultipliers(params, asShot[0], asShot[1], asShot[2]);
        params.use_auto_wb = 0;
        params.use_camera_wb = 0;
        RawWholeBox(params.greybox);
        break;
    case 1:
        // LibRaw ignores user multipliers when the first is zero, which leaves the choice to the
        // automatic balance.
        RawSetUserMultipliers(params, 0.0, 0.0, 0.0);
        params.use_auto_wb = 1;
        params.use_camera_wb = 0;
        RawWholeBox(params.greybox);
        break;
    case 2:
        // The same automatic balance as mode 1, but measured inside the grey card's box only.
        RawSetUserMultipliers(params, 0.0, 0.0, 0.0);
        params.use_auto_wb = 1;
        params.use_camera_wb = 0;
        FillGreyBox(params.greybox, settings.m_greyCardRect, flip, width, height);
        break;
    case 3:
        RawSetUserMultipliers(params, settings.m_customRed, settings.m_customGreen, settings.m_customBlue);
        params.use_auto_wb = 0;
        params.use_camera_wb = 0;
        RawWholeBox(params.greybox);
        break;
    default:
        break;
    }
}

Presets BuildPresets(const libraw_colordata_t& color)
{
    Presets presets;
    // The row number is itself the light source code. A row with a zero among its first three
    // factors counts as not filled in.
    for (int code = 0; code < 256; ++code)
    {
        const int* c = color.WB_Coeffs[code];
        if (c[0] != 0 && c[1] != 0 && c[2] != 0)
            RawAddPreset(presets, LightSourceName(code), c[0], c[1], c[2]);
    }
    for (int i = 0; i < 64; ++i)
    {
        const float* c = color.WBCT_Coeffs[i];
        // Here the first number is the colour temperature and the factors follow it, so a row that
        // starts with 5500 is named "5500 K".
        if (c[0] != 0.0f && c[1] != 0.0f && c[2] != 0.0f && c[3] != 0.0f)
            RawAddPreset(presets, QStringLiteral("%1 K").arg(double(c[0])), c[1], c[2], c[3]);
    }
    return presets;
}

QString LightSourceName(int code)
{
    // The macro only marks the text for the translation tools; the lookup happens in the last
    // statement, whose context must stay the same as the one in the macros.
    const char* name = nullptr;
    switch (code)
    {
    case 1: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Daylight"); break;
    case 2: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Fluorescent"); break;
    case 3: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Tungsten"); break;
    case 4: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Flash"); break;
    case 9: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Fine weather"); break;
    case 10: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Cloudy weather"); break;
    case 11: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Shade"); break;
    case 12: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Daylight fluorescent"); break;
    case 13: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Day white fluorescent"); break;
    case 14: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Cool white fluorescent"); break;
    case 15: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "White fluorescent"); break;
    case 17: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Standard light A"); break;
    case 18: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Standard light B"); break;
    case 19: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Standard light C"); break;
    case 20: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "D55"); break;
    case 21: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "D65"); break;
    case 22: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "D75"); break;
    case 23: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "D50"); break;
    case 24: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "ISO studio tungsten"); break;
    case 255: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Other light source"); break;
    default: name = QT_TRANSLATE_NOOP("VNImageFilesRAWReadProcessor", "Unknown light source"); break;
    }
    return QCoreApplication::translate("VNImageFilesRAWReadProcessor", name);
}

// Expects the result of a failed opening: success has no case of its own and would come out as
// unexpected.
int OpenStatus(int result)
{
    switch (result)
    {
    case LIBRAW_FILE_UNSUPPORTED: return RawStatusUnsupported;
    case LIBRAW_IO_ERROR: return RawStatusDamaged;
    case LIBRAW_UNSUFFICIENT_MEMORY: return RawStatusNoMemory;
    default: return RawStatusUnexpected;
    }
}

int UnpackStatus(int result)
{
    switch (result)
    {
    case LIBRAW_FILE_UNSUPPORTED: return RawStatusUnsupported;
    case LIBRAW_UNSUFFICIENT_MEMORY: return RawStatusNoMemory;
    // Unlike in OpenStatus, any other failure, a read error included, counts as damage, as the
    // file had already been opened.
    default: return RawStatusDamaged;
    }
}

int PreviewOpenStatus(int result)
{
    // For a preview, even lack of memory or a read error is reported as a preview failure; only an
    // unsupported file is told apart.
    return result == LIBRAW_FILE_UNSUPPORTED ? RawStatusUnsupported : RawStatusPreview;
}
} // namespace VNImageFilesRAW
