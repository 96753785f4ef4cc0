#include "KLHslConversion.h"

#include <QtGui/QColor>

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
