#include "KLLevelsTransformations.h"

#include <algorithm>
#include <cmath>

namespace
{
// Every levels value is a channel value; anything else from a stored record is
// brought into 0..255 so that the integer arithmetic cannot overflow.
int LevelOf(int value)
{
    return KLTone::ClampByte(value);
}

int PercentOf(int value)
{
    return std::clamp(value, 0, 100);
}

// Input 0..255 and gamma 1 on every channel, master output 0..255, and the
// given output ranges for red, green and blue.
KLLevelsTransformation ChannelRanges(const int red[2], const int green[2], const int blue[2])
{
    const int input[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const int output[4][2] = {{0, 255}, {red[0], red[1]}, {green[0], green[1]}, {blue[0], blue[1]}};
    const double gamma[4] = {1.0, 1.0, 1.0, 1.0};
    return KLLevelsTransformation(input, output, gamma);
}
} // namespace

KLLevelsTransformation::KLLevelsTransformation() = default;

KLLevelsTransformation::KLLevelsTransformation(const int input[4][2], const int output[4][2], const double gamma[4])
{
    KLToneTable* tables[4] = {&m_tables.master, &m_tables.red, &m_tables.green, &m_tables.blue};
    for (int channel = 0; channel < 4; ++channel)
        *tables[channel] = BuildTable(input[channel][0], input[channel][1], output[channel][0], output[channel][1], gamma[channel]);
}

KLToneTable KLLevelsTransformation::BuildTable(int inputLow, int inputHigh, int outputLow, int outputHigh, double gamma)
{
    // "Not above 0.01" also takes a NaN gamma to 0.01.
    if (gamma > 9.99)
        gamma = 9.99;
    if (!(gamma > 0.01))
        gamma = 0.01;
    const int il = LevelOf(inputLow);
    const int ih = LevelOf(inputHigh);
    const int ol = LevelOf(outputLow);
    const int oh = LevelOf(outputHigh);
    const int lowest = std::min(ol, oh);
    const int highest = std::max(ol, oh);

    KLToneTable table;
    table.Fill([&](int i) {
        // The gamma acts on the index before the input range is applied.
        const int v = KLTone::ClampTruncated(std::pow(i / 255.0, 1.0 / gamma) * 255);
        if (v < il)
            return ol;
        if (v > ih)
            return oh;
        // Equal input limits: the linear part would divide by zero; the value at
        // the limit is the start of the ramp.
        if (ih == il)
            return ol;
        return std::clamp((v - il) * (oh - ol) / (ih - il) + ol, lowest, highest);
    });
    return table;
}

KLPhotoFilterTransformation::KLPhotoFilterTransformation(const KLRGBA32i& colour, int density)
{
    const int red[2] = {0, colour.r};
    const int green[2] = {0, colour.g};
    const int blue[2] = {0, colour.b};
    const KLLevelsTransformation levels = ChannelRanges(red, green, blue);
    const int d = PercentOf(density) * 255 / 100;
    m_tables = KLRGBTables::Of([&](KLRGBA32i& pixel) {
        KLRGBA32i filtered = pixel;
        levels(filtered);
        KLTone::MixPixel<255>(pixel, filtered, d);
    });
}

KLTintRGB32::KLTintRGB32(const KLRGBA32i& dark, const KLRGBA32i& light, int amount)
    : m_levels([&] {
        const int a = PercentOf(amount);
        const int red[2] = {a * dark.r / 100, a * (light.r - 255) / 100 + 255};
        const int green[2] = {a * dark.g / 100, a * (light.g - 255) / 100 + 255};
        const int blue[2] = {a * dark.b / 100, a * (light.b - 255) / 100 + 255};
        return ChannelRanges(red, green, blue);
    }())
{
}

KLColorEnhancerTransformation::KLColorEnhancerTransformation() = default;

void KLColorEnhancerTransformation::SetLevels(const KLLevelsTransformation& levels)
{
    m_levels = levels;
    BuildTables();
}

void KLColorEnhancerTransformation::SetAmountData(int amount)
{
    m_amount = PercentOf(amount);
    BuildTables();
}

void KLColorEnhancerTransformation::BuildTables()
{
    m_tables = KLRGBTables::Of([this](KLRGBA32i& pixel) {
        KLRGBA32i stretched = pixel;
        m_levels(stretched);
        KLTone::MixPixel<100>(pixel, stretched, m_amount);
    });
}
