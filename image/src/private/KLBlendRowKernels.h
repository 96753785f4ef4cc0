#pragma once
// The row loops that run a blend rule (KLBlendRules.h) over contiguous pixels:
// one unmasked and one masked walker for every rule, so that a mode's loop is
// generated from its rule instead of written out per mode.
//
// Each loop is compiled once per instruction set (KLPixelLoopCopies.h). The rules
// are exact in every copy: integer arithmetic, and float steps whose exactness
// holds with or without fused multiply-adds.

#include "KLBlendRules.h"
#include "KLPixelTypes.h"
#include "KLPixelLoopCopies.h"

#include <type_traits>

namespace KLBlendRules
{

// The loops run on the packed words: the vectoriser cannot tell how accesses
// through the union's member depend on each other, and gives up.
inline const quint32* Words(const KLRGBA32i* pixels) { return reinterpret_cast<const quint32*>(pixels); }
inline quint32* Words(KLRGBA32i* pixels) { return reinterpret_cast<quint32*>(pixels); }

// The mask of a row: its words, or the full value 255 everywhere. Unmasked
// rows pass 255, which the masked alpha formulas turn into the unmasked one.
struct NoMask
{
    static quint32 Word(int) { return 0xFF000000u; }
};

struct MaskWords
{
    const quint32* __restrict words;
    quint32 Word(int i) const { return words[i]; }
};

// Rules that state their result for runs of effective alpha 0 (and maybe 255).
template <class Rule, class = void>
struct HasShortcuts : std::false_type
{
};

template <class Rule>
struct HasShortcuts<Rule, std::void_t<decltype(&Rule::Clear)>> : std::true_type
{
};

// The shortcuts are checked on runs of this many pixels: long enough that the
// check costs little next to the rule, short enough that the edges of shapes
// in a layer or mask leave most runs uniform.
constexpr int ShortcutRun = 64;

template <class Rule, class Mask>
inline void ApplyRule(const quint32* __restrict s, quint32* __restrict d, Mask mask, int begin, int end, unsigned op)
{
    for (int i = begin; i < end; ++i)
        d[i] = Rule::Apply(s[i], d[i], op, mask.Word(i) >> 24);
}

// A run of pixels all of whose effective alphas are 0, or all 255, takes the
// rule's shortcut; only the alpha formula of the rule decides that, from the
// source alphas, the mask values and op:
// - every formula gives 0 where sA is 0, and the masked ones where m is 0;
// - every formula gives 255 where sA and m are 255 and op is 256.
// Whether every pixel of the run from i on has source alpha and mask value 255.
template <class Mask>
inline bool AllOpaque(const quint32* __restrict s, Mask mask, int i)
{
    quint32 allBoth = 0xFFFFFFFFu;
    for (int j = i; j < i + ShortcutRun; ++j)
        allBoth &= s[j] & mask.Word(j);
    return allBoth >> 24 == 255;
}

// The source alphas and mask values of a run are gathered in one word (the
// source alpha in the low byte, the mask value in the next), so that one
// reduction across the vector tells both whether any is nonzero; whether all
// are 255 is asked only when op allows the opaque shortcut.
template <class Rule, class Mask>
inline void RunRow(const quint32* __restrict s, quint32* __restrict d, Mask mask, int length, unsigned op)
{
    int i = 0;
    if constexpr (HasShortcuts<Rule>::value) {
        using AlphaOf = typename Rule::AlphaOf;
        static_assert(AlphaOf::Of(0, 256, 255) == 0 && AlphaOf::Of(255, 256, 255) == 255,
                      "the shortcuts rely on these alpha values");
        constexpr bool maskZeroClears = AlphaOf::Of(255, 256, 0) == 0;
        const bool opaqueShortcut = Rule::HasOpaque && op == 256;
        for (; i + ShortcutRun <= length; i += ShortcutRun) {
            quint32 any = 0;
            for (int j = i; j < i + ShortcutRun; ++j)
                any |= s[j] >> 24 | (mask.Word(j) >> 16 & 0xFF00u);
            if ((any & 0xFFu) == 0 || (maskZeroClears && any >> 8 == 0)) {
                // Mostly the pixels stay as they are: then the run is not
                // stored at all, which spares the memory bandwidth.
                quint32 changed = 0;
                for (int j = i; j < i + ShortcutRun; ++j)
                    changed |= Rule::Clear(d[j]) ^ d[j];
                if (changed)
                    for (int j = i; j < i + ShortcutRun; ++j)
                        d[j] = Rule::Clear(d[j]);
            } else if (opaqueShortcut && AllOpaque(s, mask, i)) {
                for (int j = i; j < i + ShortcutRun; ++j)
                    d[j] = Rule::Opaque(s[j], d[j]);
            } else {
                ApplyRule<Rule>(s, d, mask, i, i + ShortcutRun, op);
            }
        }
    }
    ApplyRule<Rule>(s, d, mask, i, length, op);
}

template <class Rule>
struct BlendRowLoop
{
    static void Run(const KLRGBA32i* source, KLRGBA32i* destination, int length, unsigned op)
    {
        if constexpr (!std::is_same<Rule, Unchanged>::value)
            RunRow<Rule>(Words(source), Words(destination), NoMask(), length, op);
    }
};

template <class Rule>
struct BlendMaskedRowLoop
{
    static void Run(const KLRGBA32i* source, KLRGBA32i* destination, const KLRGBA32i* mask, int length, unsigned op)
    {
        if constexpr (!std::is_same<Rule, Unchanged>::value)
            RunRow<Rule>(Words(source), Words(destination), MaskWords{Words(mask)}, length, op);
    }
};

template <class Rule>
void BlendRow(const KLRGBA32i* source, KLRGBA32i* destination, int length, unsigned op)
{
    KLPixelLoopCopies::Run<BlendRowLoop<Rule>>(source, destination, length, op);
}

template <class Rule>
void BlendMaskedRow(const KLRGBA32i* source, KLRGBA32i* destination, const KLRGBA32i* mask, int length, unsigned op)
{
    KLPixelLoopCopies::Run<BlendMaskedRowLoop<Rule>>(source, destination, mask, length, op);
}

} // namespace KLBlendRules
