#include "KLStampLayout.h"

#include <QtCore/QtGlobal>

namespace
{
// In the order of the "Mode" box.
constexpr int StampBlendModes[] = {0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12};
constexpr int StampBlendModeCount = int(sizeof(StampBlendModes) / sizeof(StampBlendModes[0]));

constexpr int StampHorizontalBits[] = {int(Qt::AlignLeft), int(Qt::AlignHCenter), int(Qt::AlignRight)};
constexpr int StampVerticalBits[] = {int(Qt::AlignTop), int(Qt::AlignVCenter), int(Qt::AlignBottom)};

int StampIndexOf(int alignment, const int (&bits)[3])
{
    for (int i = 0; i < 3; ++i)
    {
        if (alignment & bits[i])
            return i;
    }
    return 0;
}

int StampWithIndex(int alignment, int index, int mask, const int (&bits)[3])
{
    const int bit = index >= 0 && index < 3 ? bits[index] : bits[0];
    return (alignment & ~mask) | bit;
}
} // namespace

int KLStampLayout::BlendingIndexToMode(int index)
{
    return index >= 0 && index < StampBlendModeCount ? StampBlendModes[index] : 0;
}

int KLStampLayout::BlendingModeToIndex(unsigned mode)
{
    for (int i = 0; i < StampBlendModeCount; ++i)
    {
        if (unsigned(StampBlendModes[i]) == mode)
            return i;
    }
    return 0;
}

int KLStampLayout::HorizontalIndex(int alignment)
{
    return StampIndexOf(alignment, StampHorizontalBits);
}

int KLStampLayout::VerticalIndex(int alignment)
{
    return StampIndexOf(alignment, StampVerticalBits);
}

int KLStampLayout::WithHorizontalIndex(int alignment, int index)
{
    return StampWithIndex(alignment, index, int(Qt::AlignHorizontal_Mask), StampHorizontalBits);
}

int KLStampLayout::WithVerticalIndex(int alignment, int index)
{
    return StampWithIndex(alignment, index, int(Qt::AlignVertical_Mask), StampVerticalBits);
}
