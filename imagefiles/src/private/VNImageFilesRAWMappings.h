#pragma once
// How the development parameters become LibRaw output parameters, how the
// camera's white balance tables become presets, and which reader status a
// LibRaw result gives. Pure functions over LibRaw's structures, so that each
// mapping can be checked without a file.

#include <libraw/libraw_types.h>

#include <QtCore/QMap>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <array>

struct VNRAWSettingsRecord;

namespace VNImageFilesRAW
{
// Red, green and blue multipliers.
using Multipliers = std::array<double, 3>;

struct Presets
{
    QMap<int, QString> names;
    QMap<int, Multipliers> multipliers;
};

// The grey card rectangle (upright, full size) as LibRaw's box (left, top,
// width, height) in the visible image of the sensor (width x height, not
// turned), for the orientations 0, 3, 5 and 6; other orientations leave the
// box as it was.
void FillGreyBox(unsigned box[4], const QRect& rect, int flip, int width, int height);

// The output parameters of one development: size, brightness, gamma, noise,
// aberrations, sRGB output and the white balance of the settings' mode.
// asShot is what the as-shot mode applies (zeros leave LibRaw's own); flip,
// width and height place the grey card box.
void FillOutputParameters(libraw_output_params_t& params, const VNRAWSettingsRecord& settings, int mode,
                          const Multipliers& asShot, int flip, int width, int height);

// The presets of the per-light-source table, then of the colour temperature
// table, numbered from 0 in that order.
Presets BuildPresets(const libraw_colordata_t& color);
// The translated name of an EXIF light source code.
QString LightSourceName(int code);

// Reader status of a failed opening, unpacking, or opening for the preview.
int OpenStatus(int result);
int UnpackStatus(int result);
int PreviewOpenStatus(int result);
} // namespace VNImageFilesRAW
