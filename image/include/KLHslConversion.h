#pragma once
// The HSL colour model of Qt's QColor in whole numbers (hue -1 for no hue or
// 0..359 degrees, saturation and lightness 0..255), computed in integers
// instead of through a QColor per pixel. Both directions give exactly what
// QColor::getHsl and QColor::setHsl followed by QColor::rgba give, for every
// input they take.

#include "KLPixelTypes.h"
#include "image_export.h"

namespace KLHslConversion
{
struct Hsl
{
    int hue;
    int saturation;
    int lightness;
};

// What QColor(red, green, blue).getHsl gives; the channels 0..255.
IMAGE_EXPORT Hsl FromRgb(int red, int green, int blue);

// Red, green and blue of the colour that QColor::setHsl(hue, saturation,
// lightness) makes, as rgba() gives them; alpha is left as it is. hue -1 or
// above (reduced modulo 360), saturation and lightness 0..255.
IMAGE_EXPORT void ToRgb(int hue, int saturation, int lightness, KLRGBA32i& pixel);
} // namespace KLHslConversion
