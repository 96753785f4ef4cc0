#pragma once
// A hook that the invert's pixel run calls on its pool thread before its
// first tile, so that a test can hold the run while it works the progress
// dialog. Unset (the normal case) it does nothing.

#include <functional>

namespace KLInvertSeam
{
void SetBeforeRun(std::function<void()> hook);
void BeforeRun();
} // namespace KLInvertSeam
