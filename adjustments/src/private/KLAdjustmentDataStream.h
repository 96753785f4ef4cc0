#pragma once
// The adjustments' records and session data blocks take the stream form of
// every image operation's stored data.

#include "KLOperationDataStream.h"

namespace KLAdjustmentDataStream = KLOperationDataStream;
