#include "KLColorModelTransformations.h"

#include <QtGui/QColor>

#include <algorithm>

namespace
{
// The HSL colour model takes hues from -1 (no hue) upward and reduces them
// modulo 360. A hue that it cannot take, or that would overflow when the
// pixel's hue is added, is brought into 1..360 by whole turns: that keeps
// every hue from 0 to 360 as given and keeps the sum with the pixel's hue
// (-1..359) at 0 or above.
int UsableHue(int hue, bool colorize)
{
    const bool usable = colorize ? hue >= -1 : (hue >= 0 && hue <= 360);
    if (usable)
        return hue;
    const int turn = hue % 360;
    return turn <= 0 ? turn + 360 : turn;
}

int ChangeOf(int percent)
{
    return std::clamp(percent, -100, 100) * 255 / 100;
}
} // namespace

KLHueSaturationTransformation::KLHueSaturationTransformation() = default;

KLHueSaturationTransformation::KLHueSaturationTransformation(int hue, int saturation, int lightness, bool colorize)
    : m_hue(UsableHue(hue, colorize))
    , m_saturation(ChangeOf(saturation))
    , m_lightness(ChangeOf(lightness))
    , m_colorize(colorize)
    , m_keepsPixels(!colorize && m_hue % 360 == 0 && m_saturation == 0 && m_lightness == 0)
{
}

void KLHueSaturationTransformation::operator()(KLRGBA32i& pixel) const
{
    if (m_keepsPixels)
        return;
    QColor colour(pixel.r, pixel.g, pixel.b, pixel.a);
    int h = 0;
    int s = 0;
    int l = 0;
    colour.getHsl(&h, &s, &l);
    // Without colorize the hues add without reduction; the colour model takes
    // the sum modulo 360, and a pixel without hue contributes -1.
    const int hue = m_colorize ? m_hue : m_hue + h;
    colour.setHsl(hue, KLTone::ClampByte(s + m_saturation), KLTone::ClampByte(l + m_lightness), pixel.a);
    pixel = KLRGBA32i(colour.rgba());
}

KLColorizeTransformation::KLColorizeTransformation(const KLRGBA32i& colour, int amount)
    : m_hueSaturation([&] {
        int h = 0;
        int s = 0;
        int l = 0;
        QColor(colour.r, colour.g, colour.b).getHsl(&h, &s, &l);
        // The saturation passes through a whole percent on its way in.
        return KLHueSaturationTransformation(h, s * 100 / 255, 0, true);
    }())
    , m_amount(std::clamp(amount, 0, 100) * 255 / 100)
{
}

void KLColorizeTransformation::operator()(KLRGBA32i& pixel) const
{
    const quint8 grey = quint8(KLTone::GreyOf(pixel));
    KLRGBA32i colorized = pixel;
    colorized.r = grey;
    colorized.g = grey;
    colorized.b = grey;
    m_hueSaturation(colorized);
    KLTone::MixPixel<255>(pixel, colorized, m_amount);
}

KLReplaceColorTransformation::KLReplaceColorTransformation(const KLRGBA32i& source, const KLRGBA32i& target,
                                                           int tolerance)
    : m_source(source)
    , m_target(target)
    , m_tolerance(tolerance)
{
}
