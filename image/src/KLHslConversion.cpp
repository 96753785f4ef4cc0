#include "KLHslConversion.h"

#include "KLPixelLoopCopies.h"

#include <QtGui/QColor>

#include <algorithm>
#include <memory>

KLHslConversion::KLHslConversion()
    : m_tables(&SharedTables())
{
}

const KLHslConversion::Tables& KLHslConversion::SharedTables()
{
    static const std::unique_ptr<const Tables> tables = [] {
        auto built = std::make_unique<Tables>();
        for (int maximum = 0; maximum < 256; ++maximum)
        {
            for (int minimum = 0; minimum < 256; ++minimum)
            {
                int h = 0;
                int s = 0;
                int l = 0;
                if (minimum <= maximum)
                    QColor(maximum, minimum, minimum).getHsl(&h, &s, &l);
                built->saturationLightness[maximum * 256 + minimum] = Tables::SaturationLightness{quint8(s), quint8(l)};
            }
        }
        // ceil(2^34 / d) for the divisors d = 2 delta up to 510 (below 2^9):
        // exact for dividends below 2^(34 - 9).
        built->halfReciprocal[0] = 0;
        for (int delta = 1; delta < 256; ++delta)
        {
            const uint64_t divisor = uint64_t(2 * delta);
            built->halfReciprocal[delta] = ((uint64_t(1) << Tables::ReciprocalShift) + divisor - 1) / divisor;
        }
        built->reciprocal[0] = 0;
        for (uint32_t delta = 1; delta < 256; ++delta)
            built->reciprocal[delta] = ((uint32_t(1) << Tables::BlockShift) + delta - 1) / delta;
        return std::unique_ptr<const Tables>(std::move(built));
    }();
    return *tables;
}

void KLHslConversion::RgbThroughQColor(int hue, int saturation, int lightness, KLRGBA32i& pixel)
{
    QColor colour;
    colour.setHsl(hue, saturation, lightness);
    const QRgb rgb = colour.rgb();
    pixel.r = quint8(qRed(rgb));
    pixel.g = quint8(qGreen(rgb));
    pixel.b = quint8(qBlue(rgb));
}

namespace
{
// ChannelAt over a block: the 8-bit channel at `at` degrees from the hue in
// the low byte, and 256 above it when the value fell half way between two
// 16-bit levels.
inline int HslBlockChannel(int at, int high, int low)
{
    const int weight = at < 60 ? at : (at < 180 ? 60 : (at < 240 ? 240 - at : 0));
    // v = low 60 + (high - low) weight below 2^22; (2 v 257 + 15300) / 30600
    // halved: n below 2^30.
    const int n = (low * 60 + (high - low) * weight) * 257 + 7650;
    int level = n / 15300;
    const int halfway = level * 15300 == n ? 256 : 0;
    level = level == 1 ? 0 : level;
    const int rounded = level + 128;
    return ((rounded - (rounded >> 8)) >> 8) | halfway;
}
} // namespace

// The block loops keep to selects instead of branches and to 32-bit lanes
// wherever the values allow, so that the compiler vectorises them; the table
// lookups, which it cannot, have a loop of their own. They are pixel loops
// (KLPixelLoopCopies.h) of no copy wider than AVX2 (eight lanes and whole
// 32-bit products).
struct KLHslConversion::FromRgbLoop
{
    static void Run(const Tables& tables, Block& block, int count)
    {
        int maximum[BlockSize];
        int minimum[BlockSize];
        int quotient[BlockSize];
        for (int i = 0; i < count; ++i)
        {
            const int red = block.red[i];
            const int green = block.green[i];
            const int blue = block.blue[i];
            const int high = std::max(red, std::max(green, blue));
            const int low = std::min(red, std::min(green, blue));
            const int delta = high - low;
            // As FromRgb: the sector of the largest channel, red first.
            int numerator = red == high ? 6000 * (green - blue)
                                        : (green == high ? 6000 * (blue - red) + 12000 * delta
                                                         : 6000 * (red - green) + 24000 * delta);
            numerator += numerator < 0 ? 36000 * delta : 0;
            // Whole degrees: floor((2 numerator + delta) / (200 delta)), taken
            // as floor(floor((2 numerator + delta) / 200) / delta), below 2^18.
            quotient[i] = (2 * numerator + delta) / 200;
            maximum[i] = high;
            minimum[i] = low;
        }
        uint32_t reciprocal[BlockSize];
        for (int i = 0; i < count; ++i)
        {
            const Tables::SaturationLightness sl = tables.saturationLightness[maximum[i] * 256 + minimum[i]];
            block.saturation[i] = sl.saturation;
            block.lightness[i] = sl.lightness;
            reciprocal[i] = tables.reciprocal[maximum[i] - minimum[i]];
        }
        for (int i = 0; i < count; ++i)
        {
            const int degrees = int((uint64_t(uint32_t(quotient[i])) * reciprocal[i]) >> Tables::BlockShift);
            block.hue[i] = maximum[i] == minimum[i] ? -1 : degrees;
        }
    }
};

struct KLHslConversion::ToRgbLoop
{
    static void Run(const KLHslConversion& model, const Block& block, int count, KLRGBA32i* pixels)
    {
        int halfway[BlockSize];
        uint32_t shown[BlockSize];
        int redo = 0;
        for (int i = 0; i < count; ++i)
        {
            const int hue = block.hue[i];
            const int saturation = block.saturation[i];
            const int lightness = block.lightness[i];
            const int degrees = hue >= 360 ? hue - 360 : hue;
            const int high = lightness <= 127 ? lightness * (255 + saturation)
                                              : 255 * (lightness + saturation) - lightness * saturation;
            const int low = 510 * lightness - high;
            // Red leads the hue by 120 degrees, blue trails it by 120.
            const int red = HslBlockChannel(degrees + 120 > 360 ? degrees - 240 : degrees + 120, high, low);
            const int green = HslBlockChannel(degrees, high, low);
            const int blue = HslBlockChannel(degrees < 120 ? degrees + 240 : degrees - 120, high, low);
            const bool grey = saturation == 0 || hue == -1;
            const bool black = lightness == 0;
            shown[i] = uint32_t(grey ? lightness * 0x010101
                                     : (black ? 0 : (red & 255) << 16 | (green & 255) << 8 | (blue & 255)));
            halfway[i] = grey || black ? 0 : (red | green | blue) & 256;
            redo |= halfway[i];
        }
        // As packed words, which the vectoriser takes and the union it does not.
        auto* words = reinterpret_cast<uint32_t*>(pixels);
        for (int i = 0; i < count; ++i)
            words[i] = (words[i] & 0xFF000000u) | shown[i];
        // The few pixels half way between two levels take the colour model's own
        // rounding, pixel by pixel.
        if (redo == 0)
            return;
        for (int i = 0; i < count; ++i)
            if (halfway[i] != 0)
                model.ToRgb(block.hue[i], block.saturation[i], block.lightness[i], pixels[i]);
    }
};

void KLHslConversion::FromRgb(Block& block, int count) const
{
    KLPixelLoopCopies::Run<FromRgbLoop, KLPixelLoopCopy::AVX2>(*m_tables, block, count);
}

void KLHslConversion::ToRgb(const Block& block, int count, KLRGBA32i* pixels) const
{
    KLPixelLoopCopies::Run<ToRgbLoop, KLPixelLoopCopy::AVX2>(*this, block, count, pixels);
}
