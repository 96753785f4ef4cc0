#pragma once
// The attribute of the pixel loops that are compiled once per instruction set:
// on x86-64 with GCC for plain x86-64, for AVX2 and for AVX-512 (x86-64-v4),
// the widest one the processor runs picked when the library is loaded; all
// copies come from the same source. Everything a loop calls is inlined into it
// (flatten), so that it is compiled for the loop's instruction set too.
// Loops with floating point whose results must not depend on the copy are
// built with -ffp-contract=off (no fused multiply-adds).
// ThreadSanitizer instruments the resolver that picks the copy, and the
// resolver runs while the library is being relocated, before the sanitizer's
// entry hooks can be reached: the library would crash on load, so that build
// keeps the default copy only.

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define KL_PIXEL_LOOP_TARGETS __attribute__((flatten, target_clones("arch=x86-64-v4", "avx2", "default")))
#elif defined(__GNUC__)
#define KL_PIXEL_LOOP_TARGETS __attribute__((flatten))
#else
#define KL_PIXEL_LOOP_TARGETS
#endif
