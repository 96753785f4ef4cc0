#pragma once
// Converts a length from one unit to another at a resolution in pixels per
// inch. The result is not rounded: the callers round or truncate it by their
// own rules. A pixel length at resolution 0 cannot become a physical one: it
// passes through unchanged and the log gets a warning.

#include "LengthUnit.h"

class UnitConverter
{
public:
    UnitConverter(const LengthUnit& source, const LengthUnit& target, double resolution);

    double Convert(double value) const;

private:
    LengthUnit m_source;
    LengthUnit m_target;
    double m_resolution;
};
