// The opacity integer and the layer-code conversion of the blend modes.

#include "KLBlendModes.h"

#include <cmath>

unsigned KLBlendOpacity(double opacity)
{
    // Compared as a double first: converting a negative, NaN or huge product
    // to unsigned would not be defined.
    const double scaled = std::trunc(opacity * KLBlendOpaque);
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= KLBlendOpaque)
        return KLBlendOpaque;
    return unsigned(scaled);
}

unsigned KLBlendModeFromLayerCode(int layerCode)
{
    // Layer codes 0 to 12 in the order the user sees them: Normal, Multiply,
    // Screen, Overlay, Difference, Exclusion, Lighten colours, Darken colours,
    // Soft light, Hard light, Color dodge, Color burn, Addition.
    static const unsigned userModes[] = {
        KLBlendMode::SourceOver, KLBlendMode::Multiply,   KLBlendMode::Screen,     KLBlendMode::Overlay,
        KLBlendMode::Difference, KLBlendMode::Exclusion,  KLBlendMode::Lighten,    KLBlendMode::Darken,
        KLBlendMode::SoftLight,  KLBlendMode::HardLight,  KLBlendMode::ColorDodge, KLBlendMode::ColorBurn,
        KLBlendMode::Plus,
    };
    if (layerCode >= 0 && layerCode < int(sizeof userModes / sizeof userModes[0]))
        return userModes[layerCode];
    if (layerCode == 32)
        return KLBlendMode::DestinationOut;
    if (layerCode == 90)
        return KLBlendMode::Luminosity;
    return KLBlendMode::NoRule;
}
