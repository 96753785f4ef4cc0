#pragma once
// A transformation that maps red, green and blue each through one and the
// same function of the channel's own value, alpha unchanged (brightness and
// contrast, for one), made into a table once: the transformation is applied
// to the grey pixel of every level. The table gives exactly what the
// transformation gives, level by level, for a lookup per channel instead of
// the transformation's own arithmetic per pixel.

#include "KLPixelTypes.h"
#include "KLToneTable.h"

template <class Transformation>
class KLAdjustmentToneTable
{
public:
    explicit KLAdjustmentToneTable(const Transformation& transformation)
    {
        m_table.Fill([&transformation](int level) {
            KLRGBA32i grey(0xFF000000u | quint32(level) * 0x010101u);
            transformation(grey);
            return grey.r;
        });
    }

    void operator()(KLRGBA32i& pixel) const { m_table.Map(pixel); }

private:
    KLToneTable m_table;
};
