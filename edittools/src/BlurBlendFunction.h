#pragma once
// How the blur tool's blurred copy is laid over the layer in the normal
// mode: every byte, the alpha included, moves from the layer's pixel toward
// the blurred one by the stroke's coverage. Laying the copy source over the
// layer instead would add the two alphas, so a half-transparent layer would
// grow more opaque under the brush although blurring a uniform area changes
// nothing.

#include "KLBlendFunctors.h"
#include "KLBlender.h"
#include "KLGenericRGBABlendFunction.h"
#include "KLImage"
#include "KLMaskBlender.h"

class BlurBlendFunction : public KLBlend::GenericRGBABlendFunction
{
public:
    BlurBlendFunction() = default;
    BlurBlendFunction(const BlurBlendFunction&) = default;
    BlurBlendFunction& operator=(const BlurBlendFunction&) = delete;
    ~BlurBlendFunction() override = default;

    GenericRGBABlendFunction* Clone() const override { return new BlurBlendFunction(*this); }

    void BlendWithMask(const Image& source, Image& destination, const Image& mask, const KLRGBA32i& outside,
                       const QRect& sourceRect, const QRect& destinationRect, const QRect& maskRect) override
    {
        m_maskBlender(source, destination, mask, outside, sourceRect, destinationRect, maskRect);
    }

    void Blend(const Image& source, Image& destination, const QRect& sourceRect,
               const QRect& destinationRect) override
    {
        KLBlend::KLBlender<KLRGBA32i, KLBlend::KLSource<0>> blender(&source, &destination, sourceRect,
                                                                     destinationRect, KLBlend::KLSource<0>());
        for (int row = 0, rows = blender.GetRowCount(); row < rows; ++row)
            blender.Step();
    }

private:
    KLBlend::KLMaskBlender<KLRGBA32i, KLBlend::KLSourceByMask, KLRGBA32i> m_maskBlender;
};
