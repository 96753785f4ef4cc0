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
    const KLHslConversion::Hsl hsl = m_model.FromRgb(pixel.r, pixel.g, pixel.b);
    // Without colorize the hues add without reduction; the colour model takes
    // the sum modulo 360, and a pixel without hue contributes -1.
    const int hue = m_colorize ? m_hue : m_hue + hsl.hue;
    m_model.ToRgb(hue, KLTone::ClampByte(hsl.saturation + m_saturation), KLTone::ClampByte(hsl.lightness + m_lightness),
                  pixel);
}

void KLHueSaturationTransformation::operator()(KLRGBA32i* pixels, int count) const
{
    if (m_keepsPixels)
        return;
    // The block form takes hues up to 719: a replacing hue goes in as the
    // colour model reduces it.
    const int replacing = m_hue == -1 ? -1 : m_hue % 360;
    KLHslConversion::Block block;
    for (int start = 0; start < count; start += KLHslConversion::BlockSize)
    {
        const int n = std::min(KLHslConversion::BlockSize, count - start);
        KLRGBA32i* run = pixels + start;
        for (int i = 0; i < n; ++i)
        {
            block.red[i] = int(run[i].argb >> 16 & 0xFFu);
            block.green[i] = int(run[i].argb >> 8 & 0xFFu);
            block.blue[i] = int(run[i].argb & 0xFFu);
        }
        m_model.FromRgb(block, n);
        for (int i = 0; i < n; ++i)
        {
            block.hue[i] = m_colorize ? replacing : m_hue + block.hue[i];
            block.saturation[i] = KLTone::ClampByte(block.saturation[i] + m_saturation);
            block.lightness[i] = KLTone::ClampByte(block.lightness[i] + m_lightness);
        }
        m_model.ToRgb(block, n, run);
    }
}

KLColorizeTransformation::KLColorizeTransformation(const KLRGBA32i& colour, int amount)
    : m_colorized(256)
    , m_mix(256 * 256)
{
    const int weight = std::clamp(amount, 0, 100) * 255 / 100;
    for (int value = 0; value < 256; ++value)
        for (int target = 0; target < 256; ++target)
            m_mix[size_t(value * 256 + target)] = quint8(KLTone::Mix<255>(value, target, weight));

    int h = 0;
    int s = 0;
    int l = 0;
    QColor(colour.r, colour.g, colour.b).getHsl(&h, &s, &l);
    // The saturation passes through a whole percent on its way in.
    const KLHueSaturationTransformation hueSaturation(h, s * 100 / 255, 0, true);
    for (int grey = 0; grey < 256; ++grey)
    {
        KLRGBA32i pixel(0xFF000000u | quint32(grey) * 0x010101u);
        hueSaturation(pixel);
        m_colorized[size_t(grey)] = pixel;
    }
}

KLReplaceColorTransformation::KLReplaceColorTransformation(const KLRGBA32i& source, const KLRGBA32i& target,
                                                           int tolerance)
    : m_source(source)
    , m_target(target)
    , m_tolerance(tolerance)
{
}
