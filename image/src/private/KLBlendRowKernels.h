#pragma once
// The row loops that run a blend rule (KLBlendRules.h) over contiguous pixels:
// one unmasked and one masked walker for every rule, so that a mode's loop is
// generated from its rule instead of written out per mode.

#include "KLBlendRules.h"
#include "KLPixelTypes.h"

#include <type_traits>

namespace KLBlendRules
{

// The loops run on the packed words: the vectoriser cannot tell how accesses
// through the union's member depend on each other, and gives up.
inline const quint32* Words(const KLRGBA32i* pixels) { return reinterpret_cast<const quint32*>(pixels); }
inline quint32* Words(KLRGBA32i* pixels) { return reinterpret_cast<quint32*>(pixels); }

// Unmasked rows pass the mask value 255, which the masked alpha formulas turn
// into the unmasked one.
template <class Rule>
void BlendRow(const KLRGBA32i* source, KLRGBA32i* destination, int length, unsigned op)
{
    if constexpr (!std::is_same<Rule, Unchanged>::value) {
        const quint32* __restrict s = Words(source);
        quint32* __restrict d = Words(destination);
        for (int i = 0; i < length; ++i)
            d[i] = Rule::Apply(s[i], d[i], op, 255);
    }
}

template <class Rule>
void BlendMaskedRow(const KLRGBA32i* source, KLRGBA32i* destination, const KLRGBA32i* mask, int length,
                    unsigned op)
{
    if constexpr (!std::is_same<Rule, Unchanged>::value) {
        const quint32* __restrict s = Words(source);
        quint32* __restrict d = Words(destination);
        const quint32* __restrict m = Words(mask);
        for (int i = 0; i < length; ++i)
            d[i] = Rule::Apply(s[i], d[i], op, m[i] >> 24);
    }
}

} // namespace KLBlendRules
