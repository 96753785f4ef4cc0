/*
 * Keeps one process-wide choice of pixel loop copy in an atomic: PickWidest fills it only while it
 * is still unset (-1), and Use replaces it at any time.
 */
#include "KLPixelLoopCopies.h"

namespace KLPixelLoopCopies
{
namespace Detail
{
std::atomic<int> inUse{-1};

int PickWidest()
{
    const int widest = int(Supported().back());
    int unset = -1;
    // A test's Use may have come first; it stays.
    inUse.compare_exchange_strong(unset, widest, std::memory_order_relaxed);
    // Read back rather than returning widest, because a failed exchange means another choice is
    // already in force.
    return inUse.load(std::memory_order_relaxed);
}
} // namespace Detail

std::vector<KLPixelLoopCopy> Supported()
{
    // Baseline goes in first and wider copies follow, so back() in PickWidest always exists and is
    // the widest.
    std::vector<KLPixelLoopCopy> copies{KLPixelLoopCopy::Baseline};
#if KL_PIXEL_LOOP_COPIES
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        copies.push_back(KLPixelLoopCopy::AVX2);
    if (__builtin_cpu_supports("x86-64-v4"))
        copies.push_back(KLPixelLoopCopy::X86_64_V4);
#endif
    return copies;
}

const char* Name(KLPixelLoopCopy copy)
{
    switch (copy)
    {
    case KLPixelLoopCopy::Baseline: return "baseline";
    case KLPixelLoopCopy::AVX2: return "avx2";
    case KLPixelLoopCopy::X86_64_V4: return "x86-64-v4";
    }
    return "";
}

void Use(KLPixelLoopCopy copy)
{
    Detail::inUse.store(int(copy), std::memory_order_relaxed);
}
} // namespace KLPixelLoopCopies
