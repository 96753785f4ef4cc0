#pragma once
// The processing classes of the eleven filters, their parameter records and
// the records their runs take and give.

#include "KLFilterProcessingBlur.h"
#include "KLFilterProcessingDetail.h"
#include "KLFilterProcessingGlow.h"
#include "KLFilterProcessingNoise.h"
#include "KLFilterProcessingRefineSelection.h"
#include "KLFilterProcessingShadows.h"
#include "KLFilterProcessingVignette.h"
