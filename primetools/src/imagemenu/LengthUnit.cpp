/*
 * Defines each physical unit by how many make one inch.
 */
#include "LengthUnit.h"

QList<LengthUnit> GetLengthUnits()
{
    return {LengthUnit{QStringLiteral("Inches"), QStringLiteral("in"), 1.0f},
            LengthUnit{QStringLiteral("Millimeters"), QStringLiteral("mm"), 25.4f}};
}
