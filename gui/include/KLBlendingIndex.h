#pragma once
// The 13-entry blend mode list of the output transformation ("Normal",
// "Multiply", "Screen", "Overlay", "Difference", "Exclusion", "Lighten
// colors", "Darken colors", "Soft light", "Hard light", "Color dodge",
// "Color burn", "Addition") and the compositing blend mode numbers, both
// ways. The library keeps its own copy of the adjustment panels' conversion,
// which it does not link.

#include "gui_export.h"

namespace KLBlendingIndex
{
// Any other index gives 0 (normal).
GUI_EXPORT unsigned int IndexToMode(int index);
// Any other number gives 0 ("Normal").
GUI_EXPORT int ModeToIndex(unsigned int mode);
} // namespace KLBlendingIndex
