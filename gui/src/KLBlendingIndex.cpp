/*
 * Converts between list indexes and blend mode numbers through one shared table, falling back to 0
 * when either lookup fails.
 */
#include "KLBlendingIndex.h"

namespace
{
// The blend mode number of each list index.
constexpr unsigned int BlendingIndexModes[] = {0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12};
constexpr int BlendingIndexCount = int(sizeof(BlendingIndexModes) / sizeof(BlendingIndexModes[0]));
} // namespace

unsigned int KLBlendingIndex::IndexToMode(int index)
{
    // Index 1 gives 13; -1 or 13 gives 0.
    return index >= 0 && index < BlendingIndexCount ? BlendingIndexModes[index] : 0u;
}

int KLBlendingIndex::ModeToIndex(unsigned int mode)
{
    for (int index = 0; index < BlendingIndexCount; ++index)
        if (BlendingIndexModes[index] == mode)
            return index;
    return 0;
}
