#pragma once
// A plain pixel operation made index-driven for the tile processing: bound to
// a tile's pixels with SetProcessingBuffer, a call with index i applies the
// operation to pixel i of them in place.

#include "KLIterativeTransformations.h"

template <class Op>
class KLIterativeAdjustmentTransformation : public KLIterativeTransformation<Op>
{
public:
    explicit KLIterativeAdjustmentTransformation(const Op& op = Op())
        : KLIterativeTransformation<Op>(op)
    {
    }
};
