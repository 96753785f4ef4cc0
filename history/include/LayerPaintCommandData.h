#pragma once
// The data of a change to the pixels of one raster layer (LayerPaintCommand).

#include "KLPaintCommandData.h"

class HISTORY_EXPORT LayerPaintCommandData : public KLPaintCommandData
{
public:
    static constexpr unsigned int DataType = 2;

    LayerPaintCommandData() = default;
    unsigned int GetDataType() const override;
};
