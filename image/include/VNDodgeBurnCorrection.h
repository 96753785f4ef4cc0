#pragma once
// The tone curves of the dodge (lightening) and burn (darkening) brushes, each
// for one tonal range, built once per stroke setting as a 256-entry table.
// Red, green and blue go through the table; alpha is unchanged.

#include "KLToneTable.h"
#include "image_export.h"

// What the dodge and the burn curves share: the tonal ranges, the table and
// how it maps a pixel. Each brush hands over the function that fills the table;
// it runs only when the setting changes, never per pixel.
class IMAGE_EXPORT VNToneRangeCorrection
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

    // exposure is the brush strength as a fraction, taken within 0..1 (NaN
    // counts as 0); a range other than the three leaves the table as it was.
    void SetData(double exposure, RangeType range) { m_fill(m_table, exposure, range); }

    void operator()(KLRGBA32i& pixel) const { m_table.Map(pixel); }

protected:
    using FillFunction = void (*)(KLToneTable& table, double exposure, RangeType range);

    VNToneRangeCorrection(FillFunction fill, double exposure, RangeType range)
        : m_fill(fill)
    {
        SetData(exposure, range);
    }

private:
    FillFunction m_fill;
    KLToneTable m_table;
};

class IMAGE_EXPORT VNBurnCorrection : public VNToneRangeCorrection
{
public:
    // Exposure 0, highlights: the identity.
    VNBurnCorrection();
    VNBurnCorrection(double exposure, RangeType range);
};

class IMAGE_EXPORT VNDodgeCorrection : public VNToneRangeCorrection
{
public:
    // Exposure 0, highlights: the identity.
    VNDodgeCorrection();
    VNDodgeCorrection(double exposure, RangeType range);
};
