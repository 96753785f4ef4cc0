#pragma once
// Blend mode numbers, the layer codes that the document keeps, and the integer
// opacity that every compositing rule works with.

#include "image_export.h"

// The unsigned mode number of BlendOn and BlendMaskOn. 0 to 31 share their
// numbers with QPainter::CompositionMode (the arithmetic is our own), 64 and
// 88 to 95 are ours. Other subsystems pass these numbers directly, so they
// must never change. A number not listed composes as SourceOver with the alpha
// written.
namespace KLBlendMode
{
enum : unsigned
{
    SourceOver = 0,
    Clear = 2,
    Source = 3,
    DestinationIn = 6,
    DestinationOut = 8,
    Plus = 12,
    Multiply = 13,
    Screen = 14,
    Overlay = 15,
    Darken = 16,
    Lighten = 17,
    ColorDodge = 18,
    ColorBurn = 19,
    HardLight = 20,
    SoftLight = 21,
    Difference = 22,
    Exclusion = 23,
    SourceOrDestination = 24,
    SourceAndDestination = 25,
    NotSourceAndDestination = 31,
    LuminanceToAlpha = 64,
    AlphaToGrey = 88,
    LuminanceToGrey = 89,
    Luminosity = 90,
    OpaqueSource = 91,
    AlphaKeep = 92,
    AlphaAdd = 93,
    AlphaMinimum = 94,
    AlphaSubtract = 95,
    // What an unknown layer code converts to: all bits set, a number without
    // a rule of its own.
    NoRule = 0xFFFFFFFFu
};
}

// Full strength of the integer opacity: 1/256 steps, 256 is opaque.
constexpr unsigned KLBlendOpaque = 256;

// Keeps an opacity integer within 0..256. Every rule computes the effective
// source alpha as (alpha * op) >> 8 and then 255 - that alpha in unsigned
// arithmetic, so a larger value would wrap around instead of saturating.
constexpr unsigned KLBlendClampOpacity(unsigned opacity)
{
    return opacity > KLBlendOpaque ? KLBlendOpaque : opacity;
}

// The opacity integer of a compositing call: the caller's opacity (1.0 opaque)
// times 256, truncated toward zero and kept within 0..256. Negative values and
// NaN give 0, values from 1.0 up give 256.
IMAGE_EXPORT unsigned KLBlendOpacity(double opacity);

// The mode number of a layer code as the document stores it (0 "Normal" to 12
// "Addition", 32 and 90); any other code gives KLBlendMode::NoRule.
IMAGE_EXPORT unsigned KLBlendModeFromLayerCode(int layerCode);
