/*
 * Shifts pixels toward the colour of a temperature while keeping their lightness. SetData turns
 * the settings into a target colour, an amount and a tint, and BuildTables bakes these into one
 * table per channel. Each pixel then goes through the tables, and the hue and saturation of the
 * result are joined with the lightness of the original pixel. The single-pixel and the block
 * operator follow the same steps, so a change to one belongs in the other too.
 */
#include "KLColorModelTransformations.h"

#include <algorithm>
#include <cmath>

namespace
{
// A real channel value limited to 0..255 in single precision, then truncated.
int ChannelOf(float value)
{
    return int(std::clamp(value, 0.0f, 255.0f));
}
} // namespace

KLTemperatureCorrection::KLTemperatureCorrection()
{
    BuildTables();
}

KLTemperatureCorrection::KLTemperatureCorrection(int temperature, int amount, int tint)
{
    SetData(temperature, amount, tint);
}

void KLTemperatureCorrection::SetData(int temperature, int amount, int tint)
{
    // Beyond 200 percent the mix would leave the channel range, beyond +-100
    // the tint would push green out of it.
    m_amount = std::clamp(amount, 0, 200) * 2550 / 2;
    m_tint = std::clamp(tint, -100, 100);
    // The target colour, amount and tint must all be set before BuildTables, which reads them;
    // changing one later has no effect until the tables are rebuilt.
    InitializeRGBfromKelvin(temperature, tint);
    BuildTables();
}

void KLTemperatureCorrection::InitializeRGBfromKelvin(int temperature, int /*tint*/)
{
    // 6500 is the neutral point and gets exact white; at t = 65 the formulas below would give
    // green 254 and blue 250, a slight cast.
    if (temperature == 6500)
    {
        m_red = m_green = m_blue = 255;
        return;
    }
    const float t = float(std::clamp(temperature, 1000, 40000)) / 100.0f;
    // Single-precision coefficients; powers and logarithms in double precision,
    // turned back to single precision before the multiplication.
    const float red = t <= 66 ? 255.0f : 329.69873f * float(std::pow(double(t - 60), -0.13320475816726685));
    const float green = t <= 66 ? 99.4708f * float(std::log(double(t))) - 161.11957f
                                : 288.12216f * float(std::pow(double(t - 60), -0.07551484555006027));
    // The cut at 19 also keeps the logarithm away from t = 10, the lowest value the clamp allows,
    // where its argument would be 0.
    const float blue = t >= 66 ? 255.0f : (t <= 19 ? 0.0f : 138.51773f * float(std::log(double(t - 10))) - 305.0448f);
    m_red = ChannelOf(red);
    m_green = ChannelOf(green);
    m_blue = ChannelOf(blue);
}

void KLTemperatureCorrection::BuildTables()
{
    m_mixed = KLRGBTables::Of([this](KLRGBA32i& pixel) {
        pixel.r = quint8(KLTone::Mix<255000>(pixel.r, m_red, m_amount));
        int green = KLTone::Mix<255000>(pixel.g, m_green, m_amount);
        // A positive tint moves green toward 255 by a share of the remaining distance, a negative
        // one toward 0: green 100 becomes 177 at tint 50 and 50 at tint -50.
        if (m_tint > 0)
            green += m_tint * (255 - green) / 100;
        else
            green += m_tint * green / 100;
        pixel.g = quint8(green);
        pixel.b = quint8(KLTone::Mix<255000>(pixel.b, m_blue, m_amount));
    });
}

void KLTemperatureCorrection::operator()(KLRGBA32i& pixel) const
{
    const int maximum = std::max({pixel.r, pixel.g, pixel.b});
    const int minimum = std::min({pixel.r, pixel.g, pixel.b});
    // Taken from the pixel before the tables change it; adding 1 rounds halves up, so 200 and 101
    // give 151.
    const int lightness = (maximum + minimum + 1) / 2;

    KLRGBA32i mixed = pixel;
    m_mixed.Map(mixed);
    const KLHslConversion::Hsl hsl = m_model.FromRgb(mixed.r, mixed.g, mixed.b);
    m_model.ToRgb(hsl.hue, hsl.saturation, lightness, pixel);
}

void KLTemperatureCorrection::operator()(KLRGBA32i* pixels, int count) const
{
    KLHslConversion::Block block;
    int lightness[KLHslConversion::BlockSize];
    for (int start = 0; start < count; start += KLHslConversion::BlockSize)
    {
        // The last block may be shorter than BlockSize.
        const int n = std::min(KLHslConversion::BlockSize, count - start);
        KLRGBA32i* run = pixels + start;
        for (int i = 0; i < n; ++i)
        {
            const int red = int(run[i].argb >> 16 & 0xFFu);
            const int green = int(run[i].argb >> 8 & 0xFFu);
            const int blue = int(run[i].argb & 0xFFu);
            lightness[i] = (std::max(red, std::max(green, blue)) + std::min(red, std::min(green, blue)) + 1) / 2;
        }
        for (int i = 0; i < n; ++i)
        {
            block.red[i] = m_mixed.red[run[i].r];
            block.green[i] = m_mixed.green[run[i].g];
            block.blue[i] = m_mixed.blue[run[i].b];
        }
        m_model.FromRgb(block, n);
        // Replaces the lightness of the mixed colour with that of the original, and so has to
        // stand between the two conversions.
        for (int i = 0; i < n; ++i)
            block.lightness[i] = lightness[i];
        m_model.ToRgb(block, n, run);
    }
}
