#pragma once
// The pixel loops that are compiled once per instruction set: on x86-64 with
// GCC for plain x86-64, for AVX2 and for AVX-512 (x86-64-v4), all from the
// same source. Everything a loop calls is inlined into each copy (flatten), so
// that it is compiled for the copy's instruction set too. Loops with floating
// point whose results must not depend on the copy are built with
// -ffp-contract=off (no fused multiply-adds).
//
// A loop is a class with a static Run; Run<Loop>(arguments...) calls it in the
// copy in use, which is the widest copy the processor runs, picked on first
// use. Use switches every loop to another copy the processor runs, so that
// tests check each copy the machine can execute against the same reference.

#include "image_export.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

enum class KLPixelLoopCopy
{
    Baseline,
    AVX2,
    X86_64_V4
};

namespace KLPixelLoopCopies
{
// The copies the running processor executes, narrowest first: Baseline
// always, and nothing else where the loops are compiled once only.
IMAGE_EXPORT std::vector<KLPixelLoopCopy> Supported();
// "baseline", "avx2" or "x86-64-v4".
IMAGE_EXPORT const char* Name(KLPixelLoopCopy copy);
// Makes every loop run copy from now on; copy must be one Supported lists.
IMAGE_EXPORT void Use(KLPixelLoopCopy copy);

namespace Detail
{
// The copy in use as a number, -1 until it is first asked for.
extern IMAGE_EXPORT std::atomic<int> inUse;
IMAGE_EXPORT int PickWidest();
} // namespace Detail

inline KLPixelLoopCopy InUse()
{
    const int copy = Detail::inUse.load(std::memory_order_relaxed);
    return KLPixelLoopCopy(copy >= 0 ? copy : Detail::PickWidest());
}

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define KL_PIXEL_LOOP_COPIES 1

template <class Loop, class... Arguments>
__attribute__((flatten, target("arch=x86-64-v4"))) decltype(auto) RunX86_64_V4(Arguments&&... arguments)
{
    return Loop::Run(std::forward<Arguments>(arguments)...);
}

template <class Loop, class... Arguments>
__attribute__((flatten, target("avx2"))) decltype(auto) RunAVX2(Arguments&&... arguments)
{
    return Loop::Run(std::forward<Arguments>(arguments)...);
}
#else
#define KL_PIXEL_LOOP_COPIES 0
#endif

template <class Loop, class... Arguments>
#if defined(__GNUC__)
__attribute__((flatten))
#endif
decltype(auto) RunBaseline(Arguments&&... arguments)
{
    return Loop::Run(std::forward<Arguments>(arguments)...);
}

// Loop::Run(arguments...) in the copy in use, or in Widest where that is
// narrower (a loop that gains nothing from wider vectors).
template <class Loop, KLPixelLoopCopy Widest = KLPixelLoopCopy::X86_64_V4, class... Arguments>
inline decltype(auto) Run(Arguments&&... arguments)
{
#if KL_PIXEL_LOOP_COPIES
    const KLPixelLoopCopy copy = std::min(InUse(), Widest);
    // A copy wider than Widest is not even compiled.
    if constexpr (Widest == KLPixelLoopCopy::X86_64_V4)
        if (copy == KLPixelLoopCopy::X86_64_V4)
            return RunX86_64_V4<Loop>(std::forward<Arguments>(arguments)...);
    if (copy == KLPixelLoopCopy::AVX2)
        return RunAVX2<Loop>(std::forward<Arguments>(arguments)...);
#endif
    return RunBaseline<Loop>(std::forward<Arguments>(arguments)...);
}
} // namespace KLPixelLoopCopies
