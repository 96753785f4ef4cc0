#pragma once
// The data of a change to the pixels of one layer's mask
// (LayerMaskPaintCommand).

#include "KLPaintCommandData.h"

class HISTORY_EXPORT LayerMaskPaintCommandData : public KLPaintCommandData
{
public:
    static constexpr unsigned int DataType = 23;

    LayerMaskPaintCommandData() = default;
    unsigned int GetDataType() const override;
};
