#pragma once
// A hook that the in-place run (invert, desaturate) calls on its pool thread
// before its first tile, so that a test can hold the run while it works the
// progress dialog, or make the run end short by throwing. Unset (the normal case) it does nothing.

#include <functional>

namespace KLInvertSeam
{
void SetBeforeRun(std::function<void()> hook);
void BeforeRun();
} // namespace KLInvertSeam
