/*
 * Chooses the formula by which side is physical; inches link the two.
 */
#include "UnitConverter.h"

#include "KLLog.h"

UnitConverter::UnitConverter(const LengthUnit& source, const LengthUnit& target, double resolution)
    : m_source(source)
    , m_target(target)
    , m_resolution(resolution)
{
}

double UnitConverter::Convert(double value) const
{
    // The stored single-precision factors are widened first, and every
    // product is formed before its quotient.
    const double s = m_source.unitsPerInch;
    const double t = m_target.unitsPerInch;
    // Two inches at 300 give 300 * 2 / 1 = 600 pixels; a physical pair needs no resolution.
    if (m_source.IsPhysical())
        return m_target.IsPhysical() ? t * value / s : m_resolution * value / s;
    if (!m_target.IsPhysical())
        return value;
    if (m_resolution == 0.0)
    {
        KL_LOG_ERROR("src/imagemenu/UnitConverter", QStringLiteral("Warning! Conversion dpi is NULL."));
        return value;
    }
    // 600 pixels at 300 become 25.4 * 600 / 300, about 50.8 millimetres.
    return t * value / m_resolution;
}
