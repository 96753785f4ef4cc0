#pragma once
// The tint operations made index-driven for the tile processing: the same
// wrapper as every plain pixel operation, under the name the tint uses.

#include "KLIterativeAdjustmentTransformation.h"

template <class T>
using KLIterativeTintTransformation = KLIterativeAdjustmentTransformation<T>;
