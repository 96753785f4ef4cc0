#pragma once
// The tone curves of the dodge (lightening) and burn (darkening) brushes, each
// for one tonal range, built once per stroke setting as a 256-entry table.
// Red, green and blue go through the table; alpha is unchanged.

#include "KLToneTable.h"
#include "image_export.h"

class IMAGE_EXPORT VNBurnCorrection
{
public:
    // Fixed underlying type: a tool bar may hand over any int, and SetData
    // ignores values other than these three.
    enum RangeType : int
    {
        Shadows = 0,
        Midtones = 1,
        Highlights = 2
    };

    // Exposure 0, highlights: the identity.
    VNBurnCorrection();
    VNBurnCorrection(double exposure, RangeType range);

    // exposure is the brush strength as a fraction, taken within 0..1 (NaN
    // counts as 0); a range other than the three leaves the table as it was.
    void SetData(double exposure, RangeType range);

    void operator()(KLRGBA32i& pixel) const { m_table.Map(pixel); }

private:
    KLToneTable m_table;
};

class IMAGE_EXPORT VNDodgeCorrection
{
public:
    // Fixed underlying type: a tool bar may hand over any int, and SetData
    // ignores values other than these three.
    enum RangeType : int
    {
        Shadows = 0,
        Midtones = 1,
        Highlights = 2
    };

    // Exposure 0, highlights: the identity.
    VNDodgeCorrection();
    VNDodgeCorrection(double exposure, RangeType range);

    // As VNBurnCorrection::SetData.
    void SetData(double exposure, RangeType range);

    void operator()(KLRGBA32i& pixel) const { m_table.Map(pixel); }

private:
    KLToneTable m_table;
};
