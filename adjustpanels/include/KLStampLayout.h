#pragma once
// What the sign and watermark settings share with their adjustments: the
// blend modes offered in the "Mode" box, and how an alignment word maps to the
// index shown in the horizontal and vertical boxes. The placement of a sign
// or a watermark reads the alignment by the same rule, so that a word without
// a horizontal (vertical) bit is placed left (top), as the boxes show it.

#include "adjustpanels_export.h"

namespace KLStampLayout
{
// Combo box index 0..12 to the blend mode number (QPainter's composition
// numbering); any other index gives 0 ("Normal").
ADJUSTPANELS_EXPORT int BlendingIndexToMode(int index);
// The reverse; a mode not offered gives index 0.
ADJUSTPANELS_EXPORT int BlendingModeToIndex(unsigned mode);

// 0 left, 1 centre, 2 right: the first of the bits 1, 4, 2 found in that
// order; 0 when none is set.
ADJUSTPANELS_EXPORT int HorizontalIndex(int alignment);
// 0 top, 1 centre, 2 bottom: the first of the bits 0x20, 0x80, 0x40 found in
// that order; 0 when none is set.
ADJUSTPANELS_EXPORT int VerticalIndex(int alignment);
// The alignment with its horizontal (vertical) bits replaced by the one of
// the index; an index outside 0..2 gives left (top). The other half stays.
ADJUSTPANELS_EXPORT int WithHorizontalIndex(int alignment, int index);
ADJUSTPANELS_EXPORT int WithVerticalIndex(int alignment, int index);
} // namespace KLStampLayout
